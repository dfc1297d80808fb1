// The game in a web page: the shell's window made of the page's board canvas, dialogs and menus. Every
// rule goes through the shell, as in the desktop windows; the page's side is game-module.js.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/exit_distance.h"
#include "platform/raster/raster_canvas.h"
#include "platform/web/game-module/page_contract.h"
#include "shell/board_painter.h"
#include "shell/board_words.h"
#include "shell/game_shell.h"
#include "shell/turn_history.h"

// The page's side of the window, handed to the module as `corvelPage` (game-module.js).
EM_JS(void, pageShowMessage, (const char* text, const char* caption),
      { Module.corvelPage.showMessage(UTF8ToString(text), UTF8ToString(caption)); });
EM_JS(void, pageRequestRepaint, (), { Module.corvelPage.requestRepaint(); });
EM_JS(void, pageClose, (), { Module.corvelPage.close(); });

namespace {

// New Game reads the level file from the site, so the boxes name the site's folder, which the page
// tells the game when it starts.
std::string siteFolder = ".";

class WebWindow final : public Window {
public:
    void showMessage(const std::string& text, const std::string& caption) override {
        pageShowMessage(text.c_str(), caption.c_str());
    }
    void requestRepaint() override { pageRequestRepaint(); }
    void close() override { pageClose(); }
    std::string levelFolder() const override { return siteFolder; }
};

// Made while the module is compiled, not when it starts: the desktop's way of finding the folder,
// which the window inherits and never uses here, is then not built into the module.
constinit WebWindow window;
std::optional<RasterCanvas> lastPaint;  // painted in the layout ImageData takes, for the page to copy
// The game in progress as its level's bytes and turns, for the page's undo, redo and restart.
TurnHistory history;

int boardSide(std::int32_t cells, int least) {
    if (!levelLoaded) return least;
    std::int64_t pixels = std::int64_t{cells} * kCellSize + 1;
    return static_cast<int>(std::clamp<std::int64_t>(pixels, least, kLargestBoardArea));
}

LevelSource levelSource(int fromLink) { return fromLink ? LevelSource::Link : LevelSource::File; }

std::string_view bytesAt(const char* data, int length) { return {data, static_cast<std::size_t>(std::max(length, 0))}; }

// Every cell's distance to the exit, measured once a game: the maze does not change while it is played.
struct ExitDistances {
    std::vector<std::int32_t> steps;
    bool measured = false;
};
ExitDistances exitDistances;

// Corvel's fewest moves to the exit through open sides, the Brugak ignored; -1 when none lead there,
// no level is loaded, or the board is too large to measure.
std::int32_t exitSteps() {
    if (!levelLoaded || !theMaze.contains(theMaze.heroPos) ||
        std::int64_t{theMaze.size.x} * theMaze.size.y > kLargestMeasuredBoard)
        return -1;
    if (!exitDistances.measured) exitDistances = {heroStepsToExit(theMaze), true};
    return exitDistances.steps[static_cast<std::size_t>(theMaze.cellIndex(theMaze.heroPos.x, theMaze.heroPos.y))];
}

// 1 when the shell took the level, as the page reads a yes; an accepted level's game starts its history
// and is measured afresh.
int startedAsInt(bool accepted, std::string_view bytes, const std::string& name) {
    if (accepted) {
        history.start(bytes, name);
        exitDistances = {};
    }
    return accepted ? 1 : 0;
}

}  // namespace

extern "C" {

// The game as it stands, in the record the page reads; valid until the next call.
EMSCRIPTEN_KEEPALIVE const PageState* corvel_state() {
    static std::string words;
    static PageState state;
    words = boardInWords();
    state = {levelLoaded ? gameStatus : Playing, turnsPlayed, static_cast<std::int32_t>(history.undoneTurns()),
             theMaze.size.x, theMaze.size.y, theMaze.heroPos.x, theMaze.heroPos.y,
             theMaze.monsterPos.x, theMaze.monsterPos.y, theMaze.exitPos.x, theMaze.exitPos.y, exitSteps(),
             words.c_str()};
    return &state;
}

// One typed character, as the window's keys type it; the game after it.
EMSCRIPTEN_KEEPALIVE const PageState* corvel_key(int ch) {
    history.type(window, ch);
    return corvel_state();
}

// The keys of the game in progress, one a turn, as the page shows a lost game's line of play;
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* corvel_played_keys() {
    static std::string keys;
    keys.clear();
    for (const int ch : history.playedKeys()) keys += static_cast<char>(ch);
    return keys.c_str();
}

// The Brugak's steps in the last turn, which the page may draw beside the board; valid until the next call.
EMSCRIPTEN_KEEPALIVE const PageBrugakSteps* corvel_brugak_steps() {
    static PageBrugakSteps steps;
    const BrugakSteps& last = history.lastBrugakSteps();
    steps = {last.from.x, last.from.y, last.first.x, last.first.y, last.second.x, last.second.y};
    return &steps;
}

// The page's undo, redo and restart: the game played again from its level's bytes through the
// shell's rules, so it always stands where the window's keys could take it; the game after it.
EMSCRIPTEN_KEEPALIVE const PageState* corvel_undo() {
    history.undo(window);
    return corvel_state();
}
EMSCRIPTEN_KEEPALIVE const PageState* corvel_redo() {
    history.redo(window);
    return corvel_state();
}
EMSCRIPTEN_KEEPALIVE const PageState* corvel_restart() {
    history.restart(window);
    return corvel_state();
}

// Paints the whole board area (the board's pixels, at least the opening area, at most
// kLargestBoardArea a side) into a picture the page copies to its canvas.
EMSCRIPTEN_KEEPALIVE const PagePicture* corvel_paint() {
    // Painted aside and kept only when done: the box at a game's end may ask for a paint of its own.
    RasterCanvas canvas(boardSide(theMaze.size.x, kBoardAreaWidth), boardSide(theMaze.size.y, kBoardAreaHeight),
                        PixelLayout::Rgba);
    paintBoard(window, canvas);
    lastPaint = std::move(canvas);
    static PagePicture picture;
    picture = {lastPaint->bytes().data(), lastPaint->width(), lastPaint->height()};
    return &picture;
}

// The page menu's commands but New Game, which the page runs itself since it fetches the level file
// (corvel_new_game_with_level_file). One function a command, each passing its own: the desktop's
// New Game, which reads the level file from a folder, is then not built into the module at all.
EMSCRIPTEN_KEEPALIVE void corvel_menu_exit() { handleCommand(window, Command::Exit); }
EMSCRIPTEN_KEEPALIVE void corvel_menu_instructions() { handleCommand(window, Command::Instructions); }

// The address of the site's folder, where New Game reads the level file, as the page knows it.
EMSCRIPTEN_KEEPALIVE void corvel_set_site_folder(const char* folder) { siteFolder = folder; }

// New Game from the site: the page fetched the level file (present 0 when the site has none) and
// the shell's New Game does the rest, with the same boxes as on the desktop. 1 when accepted.
EMSCRIPTEN_KEEPALIVE int corvel_new_game_with_level_file(const char* data, int length, int present) {
    const auto bytes = present ? std::optional<std::string_view>(bytesAt(data, length)) : std::nullopt;
    return startedAsInt(newGameFromLevelFile(window, bytes), bytesAt(data, length), kLevelFileName);
}

// A level from a local file or (from_link 1) a link; 1 when it was accepted, 0 when refused (and explained).
EMSCRIPTEN_KEEPALIVE int corvel_new_game_from_text(const char* data, int length, const char* name, int from_link) {
    return startedAsInt(newGameFromText(window, bytesAt(data, length), name, levelSource(from_link)), bytesAt(data, length), name);
}

// The site's level file could not be fetched at all: the network failed, not the file.
EMSCRIPTEN_KEEPALIVE void corvel_site_unreachable(const char* why) { explainUnreachableSite(window, why); }

// New Game could not reach the site and plays the copy of its level file fetched last.
EMSCRIPTEN_KEEPALIVE void corvel_played_kept_copy() { explainKeptCopyPlayed(window); }

// A level the page could not even read (a link that carries no level, a site that failed to answer);
// from_link 1 when a link asked for it.
EMSCRIPTEN_KEEPALIVE void corvel_refuse_level(const char* name, const char* fault, int from_link) {
    refuseUnreadLevel(window, name, fault, levelSource(from_link));
}
}
