// A result proven by its keys: the keys played from the level's start by the game's own turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "game/maze.h"

// Longer key strings are refused unplayed: a million keys is more than any win on the gallery's boards.
inline constexpr std::size_t kMaxResultKeys = 1'000'000;

// The keys a result may hold: the moves and the wait.
inline constexpr std::string_view kResultKeys = "wasdf";

struct PlayedResult {
    GameStatus outcome = Playing;  // Escaped or Caught
    std::int64_t turns = 0;        // the keys that passed a turn: a key into a wall is none
};

// Plays `keys` on the level from its start. They must end the game at their last key; otherwise,
// or for a key outside kResultKeys, why the result is refused, for people.
std::variant<PlayedResult, std::string> replayResult(const Maze& maze, std::string_view keys);
