// What generate says while it searches: the mazes judged, the best win so far and the time left.
#include "analysis/generate_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/player_models.h"

namespace {

std::string duration(double seconds) {
    if (seconds < 120) return std::to_string(std::llround(seconds)) + " s";
    return std::to_string(std::llround(seconds / 60)) + " min";
}

std::string bestSoFar(const GenerateBest& best) {
    const std::string keys = keyCount(static_cast<std::size_t>(best.shortestWin));
    if (!best.byDepth) return "longest shortest win so far " + keys;
    if (best.shortestWin == 0) return "no level yet";
    if (!best.lookahead) return "deepest so far " + keys + ", won by no player looking up to " + std::to_string(kMostLookahead) + " turns ahead";
    return "deepest so far " + keys + ", won by a player looking " + std::to_string(*best.lookahead) +
           (*best.lookahead == 1 ? " turn" : " turns") + " ahead";
}

}  // namespace

std::string keyCount(std::size_t keys) { return std::to_string(keys) + (keys == 1 ? " key" : " keys"); }

std::string generateProgressText(std::int64_t tried, std::int64_t tries, const GenerateBest& best, double elapsed,
                                 std::optional<double> seconds) {
    double left = tried > 0 ? static_cast<double>(tries - tried) * elapsed / static_cast<double>(tried) : 0;
    if (seconds) left = std::min(left, std::max(0.0, *seconds - elapsed));
    std::string text = std::to_string(tried) + " mazes judged";
    if (tries < std::numeric_limits<std::int64_t>::max()) text += " of " + std::to_string(tries);
    return text + ", " + bestSoFar(best) + ", about " + duration(left) + " left";
}
