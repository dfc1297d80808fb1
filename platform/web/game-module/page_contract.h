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
    std::int32_t heroX, heroY, brugakX, brugakY, exitX, exitY;
    const char* words;  // the board in words, NUL-terminated UTF-8
};
// The page reads the record word by word: WebAssembly's addresses are 32 bits.
static_assert(sizeof(PageState) == 9 * sizeof(std::int32_t), "a page state is nine 32-bit words");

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
