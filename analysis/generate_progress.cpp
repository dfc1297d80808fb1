// What generate says while it searches: the mazes judged, the best win so far and the time left.
#include "analysis/generate_progress.h"

#include <algorithm>
#include <cmath>

#include "analysis/player_models.h"

namespace {

std::string duration(double seconds) {
    if (seconds < 120) return std::to_string(std::llround(seconds)) + " s";
    return std::to_string(std::llround(seconds / 60)) + " min";
}

// The search and random methods tell only the length. The deep method says "no level yet" while
// shortestWin is 0, and otherwise tells the lookahead that won the level, or that no lookahead up
// to kMostLookahead did.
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

std::string generateProgressText(const GenerateRequest& request, const GenerateStep& step, double elapsed,
                                 std::optional<double> seconds) {
    // The share of one bound used so far; an unbounded limit counts as 0, so it never drives the
    // estimate.
    auto share = [](std::int64_t done, std::int64_t allowed) {
        return allowed == kUnbounded ? 0.0 : static_cast<double>(done) / static_cast<double>(allowed);
    };
    // The larger share is taken because the run ends at whichever bound it reaches first.
    const double done = std::max(share(step.tried, request.tries), share(step.positions, request.positions));
    // Bounded by the clock alone, nothing is done in shares: what is left of the time is left.
    const double byShare = done > 0 ? elapsed * (1 - std::min(done, 1.0)) / done : 0;
    const double byClock = seconds ? std::max(0.0, *seconds - elapsed) : byShare;
    // With both estimates available, the smaller one is used. With neither a share nor a clock,
    // both are 0 and the line says "about 0 s left".
    const double left = done > 0 ? std::min(byShare, byClock) : byClock;
    std::string text = std::to_string(step.tried) + " mazes judged";
    if (request.tries != kUnbounded) text += " of " + std::to_string(request.tries);
    return text + ", " + bestSoFar(step.best) + ", about " + duration(left) + " left";
}
