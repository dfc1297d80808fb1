// The clock and the limits as handlers use them.
#include "server/api/services.h"

#include "server/api/api_types.h"
#include "server/rules/time_text.h"

// Reads the clock given to Services rather than the system's, so every handler sees the same
// injected time.
std::int64_t Services::nowMs() const { return millisecondsOf(clock()); }

void takeAllowance(Services& services, LimitedAction action, const std::string& player, const std::string& address) {
    // The wait the limiter returns is used twice: its seconds go into the sentence and into
    // Retry-After.
    if (auto wait = services.limits.take(action, player, address))
        throw ApiError(429, "too many of these at once: try again in " + std::to_string(wait->count()) + " s", *wait);
}
