// Proving a gallery level: read, checked, solved and measured by game/ and analysis/.
#include "server/rules/level_figures.h"

#include <algorithm>

#include "analysis/level_check.h"
#include "game/level.h"
#include "game/level_text.h"

namespace {

// How messages name the level: the checker says "level:LINE: fault".
const std::string kLevelName = "level";

// The board's size from its first line, as the game reads it, before anything else is read.
std::optional<std::string> sizeRefusal(std::string_view bytes) {
    LevelLineReader reader(bytes);
    Position size;
    if (!Maze::readPair(size, reader.readLine())) return std::nullopt;  // the reader itself says why
    if (size.x <= kGalleryMaxSide && size.y <= kGalleryMaxSide) return std::nullopt;
    const std::string side = std::to_string(kGalleryMaxSide);
    return LevelError{kLevelName, 1,
                      "the board of " + std::to_string(size.x) + " by " + std::to_string(size.y) +
                          " is larger than the gallery's " + side + " by " + side}
        .message();
}

std::string findingOf(const LevelCheck& check, std::string_view kind) {
    const auto found = std::find_if(check.findings.begin(), check.findings.end(), [&](const Finding& f) { return f.kind == kind; });
    return found != check.findings.end() ? found->message : std::string(kind);
}

}  // namespace

LevelFigures levelFigures(const Maze& maze, const LevelCheck& check) {
    LevelFigures figures;
    figures.width = maze.size.x;
    figures.height = maze.size.y;
    figures.par = static_cast<std::int32_t>(check.solution.keys.size());
    if (check.traps) figures.traps = static_cast<std::int32_t>(check.traps->size());
    figures.depth = depthFiguresJson(check.depth);
    return figures;
}

std::variant<ProvenLevel, std::string> proveLevel(std::string_view bytes) {
    if (auto refusal = sizeRefusal(bytes)) return *refusal;
    const LevelCheck check = checkLevel(bytes, kLevelName);
    if (check.refusal) return check.refusal->message();
    if (!check.solution.searched) return findingOf(check, "too-large-to-search");
    if (!check.solution.winnable) return findingOf(check, "unwinnable");
    ProvenLevel level;
    level.maze.loadFromText(bytes, kLevelName);
    level.text = levelText(level.maze);
    level.figures = levelFigures(level.maze, check);
    return level;
}
