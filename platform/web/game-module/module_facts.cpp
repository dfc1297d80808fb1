// What the game module knows that its pages need too, said once here and asked of the module when
// the site is built (ask_game_module.mjs): the pages, the editor and the tests read the answer rather
// than write the facts again. The answer is written while the module is compiled, so that the page
// gets its bytes and no code that writes them.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "game/directions.h"
#include "platform/web/game-module/page_contract.h"
#include "shell/board_painter.h"
#include "shell/game_shell.h"
#include "shell/main_menu.h"

namespace {

// A JSON string of one of the module's own texts (names and labels: no control characters).
struct Quoted {
    std::string_view text;
};

// Text written while compiling; a text longer than its room fails the build.
template <std::size_t Room>
class CompiledText {
public:
    constexpr CompiledText& operator<<(std::string_view text) {
        for (char c : text) chars_[size_++] = c;
        return *this;
    }
    constexpr CompiledText& operator<<(Quoted quoted) {
        *this << "\"";
        for (char c : quoted.text) {
            if (c == '"' || c == '\\') chars_[size_++] = '\\';
            chars_[size_++] = c;
        }
        return *this << "\"";
    }
    constexpr CompiledText& operator<<(int value) {
        if (value < 0) {
            *this << "-";
            value = -value;
        }
        char digits[12]{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0) chars_[size_++] = digits[--count];
        return *this;
    }
    constexpr const char* text() const { return chars_; }
    constexpr std::size_t size() const { return size_; }

private:
    char chars_[Room + 1]{};  // the last stays NUL
    std::size_t size_ = 0;
};

// Each move: its key, its name, its step and the bits of a cell code that open its side and the
// neighbour's side facing back.
constexpr void writeMoves(auto& json) {
    json << "[";
    for (const Direction& d : kDirections) {
        if (&d != kDirections) json << ",";
        json << R"({"key":)" << Quoted{std::string_view(&d.key, 1)} << R"(,"name":)" << Quoted{d.name} << R"(,"dx":)" << d.dx
             << R"(,"dy":)" << d.dy << R"(,"open":)" << d.open << R"(,"facing":)" << d.facing << "}";
    }
    json << "]";
}

// The menus in order, each a list of sections (empty ones left out), each a list of items.
constexpr void writeMenu(auto& json) {
    json << "[";
    for (const Menu& menu : kMainMenu) {
        if (&menu != kMainMenu) json << ",";
        json << R"({"label":)" << Quoted{menu.label} << R"(,"sections":[)";
        bool firstSection = true;
        for (std::span<const MenuItem> section : menu.sections) {
            if (section.empty()) continue;
            json << (firstSection ? "[" : ",[");
            firstSection = false;
            for (const MenuItem& item : section) {
                if (&item != section.data()) json << ",";
                json << R"({"label":)" << Quoted{item.label} << R"(,"action":)" << Quoted{item.action}
                     << R"(,"command":)" << static_cast<int>(item.command) << "}";
            }
            json << "]";
        }
        json << "]}";
    }
    json << "]";
}

template <std::size_t Room>
constexpr CompiledText<Room> factsJson() {
    CompiledText<Room> json;
    json << R"({"cellSize":)" << kCellSize << R"(,"boardArea":{"width":)" << kBoardAreaWidth << R"(,"height":)" << kBoardAreaHeight
         << R"(,"largest":)" << kLargestBoardArea << R"(},"moves":)";
    writeMoves(json);
    json << R"(,"waitKey":)" << Quoted{std::string_view(&kWaitKey, 1)} << R"(,"statuses":{"playing":)" << Playing
         << R"(,"caught":)" << Caught << R"(,"escaped":)" << Escaped << R"(},"commands":{"newGame":)"
         << static_cast<int>(Command::NewGame) << R"(,"exit":)" << static_cast<int>(Command::Exit)
         << R"(,"instructions":)" << static_cast<int>(Command::Instructions) << R"(},"menu":)";
    writeMenu(json);
    json << R"(,"levelFile":)" << Quoted{kLevelFileName} << R"(,"windowTitle":)" << Quoted{kWindowTitle}
         << R"(,"editor":{"largestSide":)" << kEditorLargestSide << R"(,"largestCell":)" << kLargestPictureCell << "}}";
    return json;
}

// Written twice while compiling: once in room to spare to learn its size, then in that much room.
constexpr auto kFacts = factsJson<factsJson<4096>().size()>();

}  // namespace

extern "C" {

// The facts above as JSON text: {cellSize, boardArea: {width, height, largest}, moves: [{key, name,
// dx, dy, open, facing}], waitKey, statuses: {playing, caught, escaped}, commands: {newGame, exit,
// instructions}, menu: [{label, sections: [[{label, action, command}]]}], levelFile, windowTitle,
// editor: {largestSide, largestCell}}.
EMSCRIPTEN_KEEPALIVE const char* corvel_facts() { return kFacts.text(); }
}
