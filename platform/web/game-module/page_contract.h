// What the game module and its pages agree on besides the exported functions' arguments: the records
// those functions return, and the sizes the module paints. The pages' side is game-module.js.
#pragma once

#include <cstdint>

#include "shell/board_painter.h"

// A larger board grows the board area up to this many pixels a side; beyond it the board is cut off,
// as a desktop window shows only what fits.
inline constexpr int kLargestBoardArea = 1201;
// The largest board the level editor takes, across and down (corvel-level takes larger ones), and the
// largest cell of its pictures, zoomed: the editor's board is painted here, so the module says both.
inline constexpr int kEditorLargestSide = 64;
inline constexpr int kLargestPictureCell = 2 * kCellSize;

// The game after a call that may change it, as the page reads it: 32-bit words in this order.
struct PageState {
    std::int32_t status;  // GameStatus; Playing while no level is loaded
    std::int32_t turns;   // turnsPlayed
    std::int32_t undone;  // the turns taken back that redo can play again
    std::int32_t columns, rows;  // the board's size in cells
    std::int32_t heroX, heroY, brugakX, brugakY, exitX, exitY;
    std::int32_t exitSteps;  // Corvel's fewest moves to the exit through open sides; -1 for none or not measured
    const char* words;       // the board in words, NUL-terminated UTF-8
};
// The page reads the record word by word: WebAssembly's addresses are 32 bits.
static_assert(sizeof(PageState) == 13 * sizeof(std::int32_t), "a page state is thirteen 32-bit words");

// The exit's distance is measured for boards of up to this many cells (a 1024 x 1024 maze, 4 MB of
// distances, measured once a game); a larger board says no distance rather than hold more.
inline constexpr std::int64_t kLargestMeasuredBoard = std::int64_t{1024} * 1024;

// The Brugak's steps in the last turn, in the board's cells: where it stood before, after its first
// step and after its second (BrugakSteps).
struct PageBrugakSteps {
    std::int32_t fromX, fromY, firstX, firstY, secondX, secondY;
};
static_assert(sizeof(PageBrugakSteps) == 6 * sizeof(std::int32_t), "the Brugak's steps are six 32-bit words");

// A picture painted for the page: width by height pixels of four bytes (red, green, blue, alpha),
// rows from the top, as ImageData takes them.
struct PagePicture {
    const std::uint8_t* pixels;
    std::int32_t width;
    std::int32_t height;
};
static_assert(sizeof(PagePicture) == 3 * sizeof(std::int32_t), "a page picture is three 32-bit words");

// A picture of a level and where its exit lies, which the pages mark on it (the game never draws it).
struct LevelPicture {
    PagePicture picture;
    std::int32_t exitX, exitY;  // in the board's cells: the ring around the board is -1 and columns or rows
};
static_assert(sizeof(LevelPicture) == 5 * sizeof(std::int32_t), "a level picture is five 32-bit words");
