// Pictures of a level for the level editor and the levels page, painted by the game's own painter:
// the board inside a ring of one cell, where the exit may lie. The pages add their marks on top.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "game/level.h"
#include "platform/raster/raster_canvas.h"
#include "platform/web/game-module/page_contract.h"
#include "shell/board_painter.h"

namespace {

// A canvas whose origin lies `offset` pixels right of and below the picture's: the board painted
// inside its ring.
class ShiftedCanvas final : public Canvas {
public:
    ShiftedCanvas(Canvas& picture, int offset) : picture_(picture), offset_(offset) {}
    void fillBlackRect(int x, int y, int width, int height) override {
        picture_.fillBlackRect(x + offset_, y + offset_, width, height);
    }
    void fillDisc(int left, int top, int right, int bottom, Rgb fill) override {
        picture_.fillDisc(left + offset_, top + offset_, right + offset_, bottom + offset_, fill);
    }
    PixelRect paintArea() const override {
        const PixelRect area = picture_.paintArea();
        return {area.left - offset_, area.top - offset_, area.right - offset_, area.bottom - offset_};
    }

private:
    Canvas& picture_;
    int offset_;
};

std::optional<RasterCanvas> lastPicture;

}  // namespace

extern "C" {

// The level file's bytes painted with cells of cell_size pixels, Corvel and the Brugak on their starts
// (Corvel gone when `ended` is 1, as at a game's end), inside a white ring of one cell: a picture of
// (columns + 2) x cell_size + 1 by (rows + 2) x cell_size + 1 pixels, valid until the next picture,
// with the level's exit. Null when the level is refused, is wider or taller than the editor's largest
// side, or the cell is not from 1 to kLargestPictureCell pixels.
EMSCRIPTEN_KEEPALIVE const LevelPicture* corvel_paint_level(const char* data, int length, int cell_size, int ended) {
    Maze maze;
    const std::string_view bytes(data, static_cast<std::size_t>(std::max(length, 0)));
    if (maze.loadFromText(bytes, "the level") || cell_size < 1 || cell_size > kLargestPictureCell) return nullptr;
    if (maze.size.x > kEditorLargestSide || maze.size.y > kEditorLargestSide) return nullptr;
    RasterCanvas picture((maze.size.x + 2) * cell_size + 1, (maze.size.y + 2) * cell_size + 1, PixelLayout::Rgba);
    ShiftedCanvas board(picture, cell_size);
    drawBoard(board, maze, ended ? Escaped : Playing, cell_size);
    lastPicture = std::move(picture);
    static LevelPicture shown;
    shown = {{lastPicture->bytes().data(), lastPicture->width(), lastPicture->height()}, maze.exitPos.x, maze.exitPos.y};
    return &shown;
}
}
