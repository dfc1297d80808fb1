// The game in a web page: the shell's window made of the page's board canvas, dialogs and menus. Every
// rule goes through the shell, as in the desktop windows; the page's side is game-module.js.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/raster/raster_canvas.h"
#include "platform/web/game-module/page_contract.h"
#include "shell/board_painter.h"
#include "shell/board_words.h"
#include "shell/game_shell.h"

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

int boardSide(std::int32_t cells, int least) {
    if (!levelLoaded) return least;
    std::int64_t pixels = std::int64_t{cells} * kCellSize + 1;
    return static_cast<int>(std::clamp<std::int64_t>(pixels, least, kLargestBoardArea));
}

LevelSource levelSource(int fromLink) { return fromLink ? LevelSource::Link : LevelSource::File; }

std::string_view bytesAt(const char* data, int length) { return {data, static_cast<std::size_t>(std::max(length, 0))}; }

// 1 when the shell took the level, as the page reads a yes.
int acceptedAsInt(bool accepted) { return accepted ? 1 : 0; }

}  // namespace

extern "C" {

// The game as it stands, in the record the page reads; valid until the next call.
EMSCRIPTEN_KEEPALIVE const PageState* corvel_state() {
    static std::string words;
    static PageState state;
    words = boardInWords();
    state = {levelLoaded ? gameStatus : Playing, turnsPlayed, theMaze.heroPos.x, theMaze.heroPos.y,
             theMaze.monsterPos.x, theMaze.monsterPos.y, theMaze.exitPos.x, theMaze.exitPos.y, words.c_str()};
    return &state;
}

// One typed character, as the window's keys type it; the game after it.
EMSCRIPTEN_KEEPALIVE const PageState* corvel_key(int ch) {
    handleTypedCharacter(window, ch);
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
    return acceptedAsInt(newGameFromLevelFile(window, bytes));
}

// A level from a local file or (from_link 1) a link; 1 when it was accepted, 0 when refused (and explained).
EMSCRIPTEN_KEEPALIVE int corvel_new_game_from_text(const char* data, int length, const char* name, int from_link) {
    return acceptedAsInt(newGameFromText(window, bytesAt(data, length), name, levelSource(from_link)));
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
