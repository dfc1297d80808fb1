// Pictures of a level beside the game's window: the window's board scaled in whole pixels, its exit
// marked on request.
#include "platform/raster/level_picture.h"

#include <cstddef>
#include <cstring>

#include "shell/board_painter.h"

namespace {

// The board painter's pixel (x, y) lands on the raster's (x + dx, y + dy). Discs move exactly: which
// pixels one covers depends only on where they lie in its box.
class ShiftedCanvas final : public Canvas {
public:
    ShiftedCanvas(RasterCanvas& pixels, int dx, int dy) : pixels_(pixels), dx_(dx), dy_(dy) {}
    void fillBlackRect(int x, int y, int width, int height) override {
        pixels_.fillBlackRect(x + dx_, y + dy_, width, height);
    }
    void fillDisc(int left, int top, int right, int bottom, Rgb fill) override {
        pixels_.fillDisc(left + dx_, top + dy_, right + dx_, bottom + dy_, fill);
    }
    PixelRect paintArea() const override {
        PixelRect area = pixels_.paintArea();
        return {area.left - dx_, area.top - dy_, area.right - dx_, area.bottom - dy_};
    }

private:
    RasterCanvas& pixels_;
    int dx_;
    int dy_;
};

int ringWidth(PictureStyle style) { return style.markExit ? kCellSize : 0; }

// The picture at scale 1, its rows from `top` on.
void paintUnscaledRows(RasterCanvas& rows, int top, const Maze& maze, GameStatus status, PictureStyle style) {
    const int ring = ringWidth(style);
    if (ring > 0) {
        rows.fillRect(0, 0, rows.width(), rows.height(), kPictureRing);
        rows.fillRect(ring, ring - top, maze.size.x * kCellSize + 1, maze.size.y * kCellSize + 1, kWhite);
    }
    ShiftedCanvas board(rows, ring, ring - top);
    drawBoard(board, maze, status, kCellSize);
    const Position exit = maze.exitPos;
    if (style.markExit && exit.x >= -1 && exit.y >= -1 && exit.x <= maze.size.x && exit.y <= maze.size.y)
        drawExitMark(rows, (exit.x + 1) * kCellSize, (exit.y + 1) * kCellSize - top, kCellSize);
}

}  // namespace

PictureSize pictureSize(const Maze& maze, PictureStyle style) {
    const std::int64_t rings = std::int64_t{2} * ringWidth(style);
    return {(std::int64_t{maze.size.x} * kCellSize + 1 + rings) * style.scale,
            (std::int64_t{maze.size.y} * kCellSize + 1 + rings) * style.scale};
}

// Scaled, each row of the small picture is spread across `scale` pixels a pixel, then copied whole
// to the rows below it that show it too.
void paintPictureRows(RasterCanvas& rows, int top, const Maze& maze, GameStatus status, PictureStyle style) {
    const int scale = style.scale;
    if (scale == 1) {
        paintUnscaledRows(rows, top, maze, status, style);
        return;
    }
    if (rows.height() <= 0) return;
    const int firstSource = top / scale;
    RasterCanvas source(rows.width() / scale, (top + rows.height() - 1) / scale + 1 - firstSource, rows.layout());
    paintUnscaledRows(source, firstSource, maze, status, style);
    const auto pixelBytes = static_cast<std::size_t>(rows.bytesPerPixel());
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width()) * pixelBytes;
    for (int y = 0; y < rows.height(); ++y) {
        const int sourceRow = (top + y) / scale;
        std::uint8_t* to = rows.row(y);
        if (y > 0 && (top + y - 1) / scale == sourceRow) {
            std::memcpy(to, rows.row(y - 1), rowBytes);
            continue;
        }
        const std::uint8_t* from = source.row(sourceRow - firstSource);
        for (int x = 0; x < source.width(); ++x, from += pixelBytes)
            for (int copy = 0; copy < scale; ++copy, to += pixelBytes) std::memcpy(to, from, pixelBytes);
    }
}

void drawExitMark(RasterCanvas& canvas, int left, int top, int cellSize) {
    const int side = cellSize / 2 + 1;
    canvas.fillRect(left + cellSize / 4, top + cellSize / 4, side, side, kExitMarkGreen);
}
