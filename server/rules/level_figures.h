// A gallery level proven winnable, and its figures: all asked of the game's reader and the level
// analysis, in one place, so that a new figure of the analysis is added here alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/level_json.h"
#include "game/maze.h"

// The gallery takes boards the level editor can make: at most this many cells a side.
inline constexpr std::int32_t kGalleryMaxSide = 64;

struct LevelFigures {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t par = 0;                // the keys of a shortest win
    std::optional<std::int32_t> traps;   // nothing above the size the analysis counts traps for
    // The depth figures under the names check --json gives them, each null where the analysis
    // measures no depth (the boards it counts no traps for), as one object whose names the API's
    // level carries.
    Json depth;
};

struct ProvenLevel {
    Maze maze;
    std::string text;  // the level file as the game's writer writes it: one form for the same level
    LevelFigures figures;
};

// The level file read by the game's own reader, checked and solved by the level checker: the level
// with its figures, or why it is refused, in the checker's own words ("level:3: the hero's start
// ..." or "the level cannot be won: ..."). Boards wider or taller than kGalleryMaxSide are refused
// before any of the board is read.
std::variant<ProvenLevel, std::string> proveLevel(std::string_view bytes);

// The figures of a level that the level checker has found winnable: the one place they are made.
struct LevelCheck;
LevelFigures levelFigures(const Maze& maze, const LevelCheck& check);
