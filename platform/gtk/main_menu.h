// The GTK menu bar from the shell's menu data: each item names one action, and each action runs one of
// the shell's menu commands.
#pragma once

#include <gtk/gtk.h>

#include "shell/platform.h"

// The shell's menus (kMainMenu), a separator between sections; items name "win." actions.
GMenuModel* buildMainMenu();

// Adds to `actions` one action per item, each passing its command to handleCommand.
void addMenuActions(GActionMap* actions, Window& window);
