// How far each cell lies from the exit by Corvel's moves alone, the Brugak ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "game/maze.h"

// By cell index: the fewest moves from the cell to the exit, each through a side open in the cell
// it leaves (the moves the game allows), or -1 where no such moves reach the exit.
std::vector<std::int32_t> heroStepsToExit(const Maze& maze);
