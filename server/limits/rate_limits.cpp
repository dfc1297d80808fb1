// Token buckets per player and per address, and the settings --limit changes.
#include "server/limits/rate_limits.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// One row per action: the name --limit spells it with, and whether it has a per-player scope. The
// per-address scope always exists, which hasScope encodes.
struct ActionName {
    LimitedAction action;
    const char* name;
    bool perPlayer;  // whether a player is known when it is done: making a player or a day's level needs none
};
constexpr ActionName kActionNames[] = {
    {LimitedAction::NewPlayer, "players", false}, {LimitedAction::Publish, "publish", true},
    {LimitedAction::Result, "results", true},     {LimitedAction::Vote, "votes", true},
    {LimitedAction::Report, "reports", true},     {LimitedAction::NewDailyLevel, "daily-levels", false},
};

// scope indexes both LimitScope (0 player, 1 address) and kScopeNames. "players" therefore has
// only players-per-address, while "publish" has both publish-per-player and publish-per-address.
bool hasScope(const ActionName& action, std::size_t scope) {
    return action.perPlayer || static_cast<LimitScope>(scope) == LimitScope::Address;
}
constexpr const char* kScopeNames[] = {"per-player", "per-address"};

struct PeriodName {
    const char* name;
    std::chrono::seconds length;
};
constexpr PeriodName kPeriods[] = {
    {"second", std::chrono::seconds(1)}, {"minute", std::chrono::minutes(1)},
    {"hour", std::chrono::hours(1)},     {"day", std::chrono::hours(24)},
};

std::size_t indexOf(LimitedAction action) { return static_cast<std::size_t>(action); }
std::size_t indexOf(LimitScope scope) { return static_cast<std::size_t>(scope); }

// Names a period for describeDefaults. A length not in kPeriods is written in seconds, as "90s".
std::string periodName(std::chrono::seconds period) {
    for (const PeriodName& p : kPeriods)
        if (p.length == period) return p.name;
    return std::to_string(period.count()) + "s";
}

}  // namespace

// Allowances not set here keep Allowance's count of 0. The per-player allowances of NewPlayer and
// NewDailyLevel therefore mean no limit.
LimitSettings::LimitSettings() {
    const auto hourly = [](std::int64_t count) { return Allowance{count, std::chrono::hours(1)}; };
    // A room of thirty behind one address makes thirty players in an evening.
    of(LimitedAction::NewPlayer, LimitScope::Address) = hourly(60);
    of(LimitedAction::Publish, LimitScope::Player) = hourly(30);
    of(LimitedAction::Publish, LimitScope::Address) = hourly(120);
    // A quick player finishes a small level every few seconds.
    of(LimitedAction::Result, LimitScope::Player) = hourly(720);
    of(LimitedAction::Result, LimitScope::Address) = hourly(7200);
    of(LimitedAction::Vote, LimitScope::Player) = hourly(360);
    of(LimitedAction::Vote, LimitScope::Address) = hourly(3600);
    of(LimitedAction::Report, LimitScope::Player) = hourly(30);
    of(LimitedAction::Report, LimitScope::Address) = hourly(120);
    // Making a day's level takes the server a moment; days already made cost nothing.
    of(LimitedAction::NewDailyLevel, LimitScope::Address) = hourly(60);
}

Allowance& LimitSettings::of(LimitedAction action, LimitScope scope) {
    return allowances_[indexOf(action)][indexOf(scope)];
}

const Allowance& LimitSettings::of(LimitedAction action, LimitScope scope) const {
    return allowances_[indexOf(action)][indexOf(scope)];
}

// Returns nothing when the setting took, or the message to show the person. For
// "votes-per-address=100/minute" the name is votes-per-address, the count 100 and the period
// minute, giving Allowance{100, 60s}. The slash is sought only after the equals sign.
std::optional<std::string> LimitSettings::set(std::string_view setting) {
    const std::string form = "a limit is written NAME=COUNT/PERIOD, as results-per-player=720/hour (PERIOD second, "
                             "minute, hour or day; COUNT 0 for no limit)";
    const std::size_t equals = setting.find('='), slash = setting.find('/', equals);
    if (equals == std::string_view::npos || slash == std::string_view::npos) return form;
    const std::string_view name = setting.substr(0, equals);
    const std::string_view count = setting.substr(equals + 1, slash - equals - 1);
    const std::string_view period = setting.substr(slash + 1);
    Allowance* target = nullptr;
    // Only the names hasScope allows are tried, so "players-per-player" is refused as unknown.
    for (const ActionName& action : kActionNames)
        for (std::size_t scope = 0; scope < 2; ++scope)
            if (hasScope(action, scope) && name == std::string(action.name) + "-" + kScopeNames[scope])
                target = &of(action.action, static_cast<LimitScope>(scope));
    if (!target) return "there is no limit named \"" + std::string(name) + "\": the limits are " + describeDefaults();
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
    // The whole count must be digits: "12x" stops short of the end and is refused. Negatives and
    // anything over a billion are refused too, while 0 is accepted and means no limit.
    if (error != std::errc() || end != count.data() + count.size() || value < 0 || value > 1'000'000'000) return form;
    const auto found = std::find_if(std::begin(kPeriods), std::end(kPeriods), [&](const PeriodName& p) { return period == p.name; });
    if (found == std::end(kPeriods)) return form;
    *target = Allowance{value, found->length};
    return std::nullopt;
}

// Built from a fresh LimitSettings, so it lists the defaults and not values changed by set.
std::string LimitSettings::describeDefaults() {
    const LimitSettings defaults;
    std::string text;
    for (const ActionName& action : kActionNames) {
        for (std::size_t scope = 0; scope < 2; ++scope) {
            if (!hasScope(action, scope)) continue;
            const Allowance& allowance = defaults.of(action.action, static_cast<LimitScope>(scope));
            if (!text.empty()) text += ", ";
            text += std::string(action.name) + "-" + kScopeNames[scope] + "=" + std::to_string(allowance.count) + "/" +
                    periodName(allowance.period);
        }
    }
    return text;
}

// A new key starts with a full bucket of count tokens. When the map already holds kMaxBuckets
// keys, the key at the back of byAge (the one used longest ago) is dropped first. A known key is
// spliced to the front, which keeps its stored list iterator valid.
RateLimiter::Bucket& RateLimiter::bucketFor(Buckets& buckets, const std::string& key, const Allowance& allowance,
                                            Clock::time_point now) {
    auto found = buckets.byKey.find(key);
    if (found == buckets.byKey.end()) {
        if (buckets.byKey.size() >= kMaxBuckets) {
            buckets.byKey.erase(buckets.byAge.back());
            buckets.byAge.pop_back();
        }
        buckets.byAge.push_front(key);
        found = buckets.byKey.emplace(key, Bucket{static_cast<double>(allowance.count), now, buckets.byAge.begin()}).first;
    } else {
        buckets.byAge.splice(buckets.byAge.begin(), buckets.byAge, found->second.age);
    }
    Bucket& bucket = found->second;
    // Refills for the time since the last use, at count/period tokens a second, capped at count.
    // With 720/hour that is 0.2 a second, so 10 seconds add 2 tokens. take calls this only when
    // count is not 0.
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    const double perSecond = static_cast<double>(allowance.count) / static_cast<double>(allowance.period.count());
    bucket.tokens = std::min(static_cast<double>(allowance.count), bucket.tokens + elapsed * perSecond);
    bucket.updated = now;
    return bucket;
}

std::optional<std::chrono::seconds> RateLimiter::waitFor(const Bucket& bucket, const Allowance& allowance) {
    if (bucket.tokens >= 1) return std::nullopt;
    const double perSecond = static_cast<double>(allowance.count) / static_cast<double>(allowance.period.count());
    // Gives the seconds until the bucket holds one whole token, rounded up. With 30/hour (1/120 of
    // a token a second) and 0.25 tokens left, that is (1 - 0.25) × 120 = 90 seconds.
    return std::chrono::seconds(static_cast<std::int64_t>(std::ceil((1 - bucket.tokens) / perSecond)));
}

std::optional<std::chrono::seconds> RateLimiter::take(LimitedAction action, std::string_view player,
                                                      std::string_view address, Clock::time_point now) {
    // One lock covers both scopes, so checking and spending the two buckets happen as one step.
    const std::lock_guard lock(mutex_);
    Bucket* chosen[2] = {nullptr, nullptr};
    std::optional<std::chrono::seconds> wait;
    const std::string keys[2] = {std::string(player), limitedAddress(address)};
    for (std::size_t scope = 0; scope < 2; ++scope) {
        const Allowance& allowance = settings_.of(action, static_cast<LimitScope>(scope));
        // A scope with count 0 is skipped, and so is an empty key: no player, or an address that
        // limitedAddress leaves empty.
        if (allowance.count == 0 || keys[scope].empty()) continue;
        chosen[scope] = &bucketFor(buckets_[indexOf(action)][scope], keys[scope], allowance, now);
        if (auto w = waitFor(*chosen[scope], allowance)) wait = std::max(wait.value_or(std::chrono::seconds(0)), *w);
    }
    // Both buckets are checked before either is charged, so a refused write spends from neither.
    // The wait returned is the longer of the two.
    if (wait) return wait;
    for (Bucket* bucket : chosen)
        if (bucket) bucket->tokens -= 1;
    return std::nullopt;
}

std::string limitedAddress(std::string_view address) {
    std::string text(address);
    unsigned char bytes[16];
    // Text that inet_pton cannot read as IPv6, plain IPv4 included, comes back unchanged.
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    // An IPv4 address written as IPv6 (::ffff:a.b.c.d) is that IPv4 address.
    static constexpr unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::equal(std::begin(kMappedPrefix), std::end(kMappedPrefix), bytes)) {
        char v4[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, bytes + 12, v4, sizeof v4);
        return v4;
    }
    // Zeroes the low 64 bits. 2001:db8:1:2:aaaa:bbbb:cccc:dddd becomes "2001:db8:1:2::/64", so
    // every address in one /64 shares a bucket.
    std::fill(bytes + 8, bytes + 16, 0);
    char prefix[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, bytes, prefix, sizeof prefix);
    return std::string(prefix) + "/64";
}
