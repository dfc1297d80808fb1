// corvel-level render: the picture of the board as the game window shows it after some keys.
#include <memory>
#include <string>

#include "platform/raster/level_picture.h"
#include "shell/board_painter.h"
#include "tools/commands.h"
#include "tools/png_file.h"

namespace {

struct RenderArguments {
    std::string level;
    std::string output;
    std::string keys;
    std::string scale = "1";
    bool markExit = false;
};

// Larger pictures are refused: they would take long to write and few programs could show them.
constexpr std::int64_t kMaxPicturePixels = 400'000'000;
// A cell 3,000 pixels wide: past that, only pictures of the smallest boards would stay within the
// sizes allowed, and a larger number is more likely a slip than a wish.
constexpr std::uint64_t kMostScale = 100;

std::optional<std::string> sizeProblem(PictureSize size) {
    if (auto problem = pngSizeProblem(size.width, size.height)) return problem;
    if (size.width * size.height > kMaxPicturePixels)
        return "a picture of " + std::to_string(size.width) + " by " + std::to_string(size.height) +
               " pixels is more than the " + std::to_string(kMaxPicturePixels) + " render writes";
    return std::nullopt;
}

int runRender(const RenderArguments& args) {
    auto maze = loadLevelOrReport(args.level);
    if (!maze) return kExitRefused;
    const GameStatus status = playKeys(*maze, args.keys);
    const PictureStyle style{static_cast<int>(valueOf(args.scale)), args.markExit};
    const PictureSize size = pictureSize(*maze, style);
    if (auto tooLarge = sizeProblem(size)) {
        reportError(args.level + ": the board's picture cannot be rendered: " + *tooLarge);
        return kExitRefused;
    }
    auto paint = [&](RasterCanvas& rows, int top) { paintPictureRows(rows, top, *maze, status, style); };
    if (auto error = writePng(args.output, static_cast<int>(size.width), static_cast<int>(size.height), paint)) {
        reportError(*error);
        return kExitRefused;
    }
    return kExitOk;
}

}  // namespace

void addRenderCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<RenderArguments>();
    const std::string cell = std::to_string(kCellSize);
    CLI::App* render = app.add_subcommand(
        "render", "Write OUT.png, the board as the game window paints it after KEYS (as for play): " + cell +
                      " pixels a cell, (W x " + cell + " + 1) by (H x " + cell + " + 1) pixels, and N times that each way with --scale N");
    render->add_option("LEVEL", args->level, "The level file")->required();
    render->add_option("OUT.png", args->output, "The picture to write")->required();
    render->add_option("KEYS", args->keys, "The characters typed before the picture is taken");
    render->add_option("--scale", args->scale, "Draw each pixel of the window's board as N by N pixels, as a screen of "
                                                "N times the density shows it: walls N pixels thick, never blurred")
        ->type_name("N")
        ->capture_default_str()
        ->check(wholeNumberFrom(1, kMostScale));
    render->add_flag("--mark-exit", args->markExit,
                     "Mark the exit with a green square, which the window never draws, and put the board in a "
                     "pale ring one cell wide, where an exit behind a gap in the outer wall lies: 2 x 30 pixels "
                     "more each way; a piece on the exit keeps its edge around the mark");
    render->callback([args, &action] { action = [args] { return runRender(*args); }; });
}
