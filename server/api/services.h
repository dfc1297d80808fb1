// What every handler of the API works with: the database, the rate limits and the clock.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "server/limits/rate_limits.h"
#include "server/storage/database.h"

struct Services {
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    Services(Database& database_, LimitSettings limits_, Clock clock_ = std::chrono::system_clock::now)
        : database(database_), limits(limits_), clock(std::move(clock_)) {}

    Database& database;
    RateLimiter limits;
    Clock clock;
    // Days' levels are made one at a time, so a burst of new dates keeps one processor busy, not all.
    std::mutex dailyMaking;
    // When stored answers of Idempotency-Keys were last cleared out, in milliseconds since 1970.
    std::atomic<std::int64_t> answersForgotten{0};

    std::int64_t nowMs() const;
};

// Takes one write of `action` for the player and the address, or throws ApiError 429 with Retry-After.
void takeAllowance(Services& services, LimitedAction action, const std::string& player, const std::string& address);
