// The menu bar built from the shell's menu data, and the actions behind its items.
#include "platform/gtk/main_menu.h"

#include <span>
#include <string>

#include "shell/main_menu.h"

namespace {

// Recovers the command that addMenuActions stored on the action as a pointer-sized integer, and
// the Window passed as user data, then hands both to handleCommand.
void activate(GSimpleAction* action, GVariant*, gpointer window) {
    const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(action), "corvel-command"));
    handleCommand(*static_cast<Window*>(window), static_cast<Command>(command));
}

}  // namespace

// The caller owns the returned model; each submenu and section is unreferenced after appending
// because the parent menu keeps its own reference.
GMenuModel* buildMainMenu() {
    GMenu* bar = g_menu_new();
    for (const Menu& menu : kMainMenu) {
        GMenu* items = g_menu_new();
        for (std::span<const MenuItem> section : menu.sections) {
            // An empty section is skipped, so it adds no stray separator.
            if (section.empty()) continue;
            GMenu* part = g_menu_new();
            for (const MenuItem& item : section)
                g_menu_append(part, item.label, (std::string("win.") + item.action).c_str());
            g_menu_append_section(items, nullptr, G_MENU_MODEL(part));
            g_object_unref(part);
        }
        g_menu_append_submenu(bar, menu.label, G_MENU_MODEL(items));
        g_object_unref(items);
    }
    return G_MENU_MODEL(bar);
}

// The window is passed by address to every action, so it must outlive them.
void addMenuActions(GActionMap* actions, Window& window) {
    for (const Menu& menu : kMainMenu) {
        for (std::span<const MenuItem> section : menu.sections) {
            for (const MenuItem& item : section) {
                GSimpleAction* action = g_simple_action_new(item.action, nullptr);
                g_object_set_data(G_OBJECT(action), "corvel-command", GINT_TO_POINTER(static_cast<int>(item.command)));
                g_signal_connect(action, "activate", G_CALLBACK(activate), &window);
                g_action_map_add_action(actions, G_ACTION(action));
                // The action map holds its own reference once the action is added.
                g_object_unref(action);
            }
        }
    }
}
