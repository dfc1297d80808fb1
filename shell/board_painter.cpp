// The board painter, shared by every front-end.
#include "shell/board_painter.h"

#include <algorithm>

#include "shell/game_shell.h"

namespace {

// The cells whose walls can reach into [first, last) pixels along one axis: cell c draws from
// c * cellSize up to and including (c + 1) * cellSize, where its right or bottom wall lies.
struct CellSpan {
    std::int32_t first;
    std::int32_t end;  // excluded
};

CellSpan cellsTouching(int firstPixel, int endPixel, std::int32_t cellCount, int cellSize) {
    if (endPixel <= firstPixel) return {0, 0};
    std::int64_t first = (static_cast<std::int64_t>(firstPixel) - 1);
    first = first < 0 ? 0 : first / cellSize;
    std::int64_t end = (static_cast<std::int64_t>(endPixel) - 1) / cellSize + 1;
    if (endPixel <= 0) end = 0;
    first = std::clamp<std::int64_t>(first, 0, cellCount);
    end = std::clamp<std::int64_t>(end, first, cellCount);
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(end)};
}

void drawDisc(Canvas& canvas, Position p, int cellSize, Rgb colour) {
    canvas.fillDisc(p.x * cellSize, p.y * cellSize, (p.x + 1) * cellSize, (p.y + 1) * cellSize, colour);
}

}  // namespace

void paintWalls(Canvas& canvas, const Maze& maze, int cellSize) {
    PixelRect area = canvas.paintArea();
    CellSpan rows = cellsTouching(area.top, area.bottom, maze.size.y, cellSize);
    CellSpan columns = cellsTouching(area.left, area.right, maze.size.x, cellSize);
    for (std::int32_t r = rows.first; r < rows.end; ++r) {
        for (std::int32_t c = columns.first; c < columns.end; ++c) {
            CellOpenings o = maze.openingsAt(maze.cellIndex(c, r));
            const int left = c * cellSize, top = r * cellSize;
            if (!o.up) canvas.fillBlackRect(left, top, cellSize, 1);
            if (!o.down) canvas.fillBlackRect(left, top + cellSize, cellSize, 1);
            if (!o.left) canvas.fillBlackRect(left, top, 1, cellSize);
            if (!o.right) canvas.fillBlackRect(left + cellSize, top, 1, cellSize);
        }
    }
}

void drawMonster(Canvas& canvas, const Maze& maze, int cellSize) { drawDisc(canvas, maze.monsterPos, cellSize, kBlack); }

void drawHero(Canvas& canvas, const Maze& maze, int cellSize) { drawDisc(canvas, maze.heroPos, cellSize, kHeroRed); }

void drawBoard(Canvas& canvas, const Maze& maze, GameStatus status, int cellSize) {
    paintWalls(canvas, maze, cellSize);
    drawMonster(canvas, maze, cellSize);
    // Once the game has ended the hero is gone: the black disc alone remains.
    if (status == Playing) drawHero(canvas, maze, cellSize);
}

void paintBoard(Window& window, Canvas& canvas) {
    if (!levelLoaded) return;  // no game yet: an empty board
    drawBoard(canvas, theMaze, gameStatus, kCellSize);
    if (gameStatus == Playing || endMessageShown) return;
    // Recorded before the box opens: the window keeps repainting while the box is up, and each
    // of those paints must not open another one.
    endMessageShown = true;
    if (gameStatus == Caught) {
        window.showMessage(kCaughtText, kCaughtCaption);
    } else {
        window.showMessage(kEscapedText, kEscapedCaption);
    }
}
