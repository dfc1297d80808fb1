// The board in words, for players who hear the window rather than see it.
#pragma once

#include <string>

// Where Corvel, the Brugak and the exit are, and the ways Corvel can go or how the game ended; empty
// before a level is loaded.
std::string boardInWords();
