// The window's menu bar as data, written once: the GTK window builds its menus from it, and the web
// page's menu bar is written from it when the site is built. The Windows program's menu resource
// (resources/corvel.rc) lists the same items, which a test keeps in step with this.
#pragma once

#include <span>

#include "shell/game_shell.h"

struct MenuItem {
    const char* label;
    const char* action;  // the item's name as a front-end's code knows it ("new-game")
    Command command;
};

// A menu's items in sections, with a separator between two sections; an empty section is none.
struct Menu {
    const char* label;
    std::span<const MenuItem> sections[2];
};

inline constexpr MenuItem kFileNewItems[] = {{"New Game", "new-game", Command::NewGame}};
inline constexpr MenuItem kFileExitItems[] = {{"Exit", "exit", Command::Exit}};
inline constexpr MenuItem kHelpItems[] = {{"Instructions", "instructions", Command::Instructions}};

// "File" (New Game, a separator, Exit) and "Help" (Instructions).
inline constexpr Menu kMainMenu[] = {
    {"File", {kFileNewItems, kFileExitItems}},
    {"Help", {kHelpItems, {}}},
};
