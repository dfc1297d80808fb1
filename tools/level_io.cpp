// What the subcommands share: loading a level with a clear refusal, playing keys, reading whole numbers.
#include <iostream>

#include <limits>

#include "analysis/whole_number.h"
#include "game/level.h"
#include "game/rules.h"
#include "tools/commands.h"

// Every error line carries the tool's name, and callers add their command's name after it.
void reportError(const std::string& what) { std::cerr << "corvel-level: " << what << '\n'; }

// On failure the reason is already on stderr, so a caller only has to return its exit status.
std::optional<Maze> loadLevelOrReport(const std::string& path) {
    Maze maze;
    if (auto error = maze.load(path)) {
        reportError(error->message());
        return std::nullopt;
    }
    return maze;
}

GameStatus playKeys(Maze& maze, const std::string& keys) {
    GameStatus status = Playing;
    // Each byte is a key, and status carries over from one key to the next; going through unsigned
    // char keeps bytes above 127 from turning negative.
    for (char ch : keys) handleKey(maze, status, static_cast<unsigned char>(ch));
    return status;
}

CLI::Validator wholeNumberFrom(std::uint64_t least, std::uint64_t most) {
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // An empty string tells CLI11 the text passed; otherwise it gets, for example, "'x' is
            // not a whole number from 1 to 10".
            return wholeNumber(text, least, most) ? "" : "'" + text + "' is not a whole number from " + range;
        },
        "from " + range);
}

// Dereferenced unchecked: the text must already have passed a wholeNumberFrom check or be a
// default such as seed's "1".
std::uint64_t valueOf(const std::string& checked) { return *wholeNumber(checked, 0, std::numeric_limits<std::uint64_t>::max()); }
