// What generate says while it searches: the mazes judged, the best win so far and the time left.
#include "analysis/generate_progress.h"

#include <algorithm>
#include <cmath>

namespace {

std::string duration(double seconds) {
    if (seconds < 120) return std::to_string(std::llround(seconds)) + " s";
    return std::to_string(std::llround(seconds / 60)) + " min";
}

}  // namespace

std::string keyCount(std::size_t keys) { return std::to_string(keys) + (keys == 1 ? " key" : " keys"); }

std::string generateProgressText(const GenerateRequest& request, const GenerateStep& step, double elapsed,
                                 std::optional<double> seconds) {
    auto share = [](std::int64_t done, std::int64_t allowed) {
        return allowed == kUnbounded ? 0.0 : static_cast<double>(done) / static_cast<double>(allowed);
    };
    const double done = std::max(share(step.tried, request.tries), share(step.positions, request.positions));
    // Bounded by the clock alone, nothing is done in shares: what is left of the time is left.
    const double byShare = done > 0 ? elapsed * (1 - std::min(done, 1.0)) / done : 0;
    const double byClock = seconds ? std::max(0.0, *seconds - elapsed) : byShare;
    const double left = done > 0 ? std::min(byShare, byClock) : byClock;
    std::string text = std::to_string(step.tried) + " mazes judged";
    if (request.tries != kUnbounded) text += " of " + std::to_string(request.tries);
    return text + ", longest shortest win so far " + keyCount(static_cast<std::size_t>(step.bestWin)) + ", about " +
           duration(left) + " left";
}
