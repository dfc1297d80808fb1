// Pictures of a level made beside the game's window, for level makers and players: the board as the
// window paints it, every pixel scaled by a whole number, and on request the exit marked.
#pragma once

#include <cstdint>

#include "game/maze.h"
#include "platform/raster/raster_canvas.h"

// The window never shows where the exit is; a picture may: a green square in the exit's cell, on a
// pale ring one cell wide around the board, where an exit behind a gap in the outer wall lies.
inline constexpr Rgb kExitMarkGreen{0x33, 0xcc, 0x33};
inline constexpr Rgb kPictureRing{0xee, 0xf1, 0xf5};

struct PictureStyle {
    int scale = 1;          // each pixel of the window's board becomes scale by scale pixels
    bool markExit = false;  // the board in its ring, the exit's cell marked (an exit further out is not drawn)
};

struct PictureSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// In 64 bits, so that a picture too large for any canvas can be refused before one is made.
PictureSize pictureSize(const Maze& maze, PictureStyle style);

// Paints the picture's rows from `top` down into `rows`, as many as it has; it is as wide as the
// picture and white. The pieces stand as `status` leaves them: the hero is gone once the game ended.
void paintPictureRows(RasterCanvas& rows, int top, const Maze& maze, GameStatus status, PictureStyle style);

// The exit's mark in a cell of `cellSize` pixels whose walls' top-left corner is at (left, top): a
// square centred as the discs are, clear of the walls, over whatever stands there.
void drawExitMark(RasterCanvas& canvas, int left, int top, int cellSize);
