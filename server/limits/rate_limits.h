// How often a player and an address may write: a bucket of tokens for each, refilled steadily, kept
// in this process's memory (each instance behind a proxy counts on its own).
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

// The writes that are limited. Each has a limit per player and one per address.
enum class LimitedAction { NewPlayer, Publish, Result, Vote, Report, NewDailyLevel };
inline constexpr std::size_t kLimitedActions = 6;

enum class LimitScope { Player, Address };

// At most `count` in any `period`, spent as fast as wished and earned back steadily; no limit when
// `count` is 0.
struct Allowance {
    std::int64_t count = 0;
    std::chrono::seconds period{3600};

    friend bool operator==(const Allowance&, const Allowance&) = default;
};

// The allowances of every action and scope.
class LimitSettings {
public:
    // What a club would pick: enough for a room of players behind one address at a busy evening,
    // too little for a script to flood the gallery.
    LimitSettings();

    Allowance& of(LimitedAction action, LimitScope scope);
    const Allowance& of(LimitedAction action, LimitScope scope) const;

    // "results-per-player=600/hour" and the like, as --limit takes them; why not, for people.
    std::optional<std::string> set(std::string_view setting);
    // Every setting's name, as --limit takes it, with its default, for the option's help.
    static std::string describeDefaults();

private:
    std::array<std::array<Allowance, 2>, kLimitedActions> allowances_{};
};

// Counts each player's and each address's writes. Remembers at most kMaxBuckets of each action and
// scope, forgetting those unused longest first, so a flood of addresses costs bounded memory.
class RateLimiter {
public:
    static constexpr std::size_t kMaxBuckets = 100'000;
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(LimitSettings settings) : settings_(settings) {}

    // Takes one write of `action` for the player (empty for none) and the address; when either is
    // spent, takes nothing and gives the seconds until both could write again.
    std::optional<std::chrono::seconds> take(LimitedAction action, std::string_view player, std::string_view address,
                                             Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
        std::list<std::string>::iterator age;  // its place among the buckets, most recently used first
    };
    struct Buckets {
        std::unordered_map<std::string, Bucket> byKey;
        std::list<std::string> byAge;
    };

    Bucket& bucketFor(Buckets& buckets, const std::string& key, const Allowance& allowance, Clock::time_point now);
    static std::optional<std::chrono::seconds> waitFor(const Bucket& bucket, const Allowance& allowance);

    LimitSettings settings_;
    std::mutex mutex_;
    std::array<std::array<Buckets, 2>, kLimitedActions> buckets_;
};

// The address that a per-address limit counts: an IPv6 address by its /64, which one home or phone
// is given whole; an IPv4 address as it is.
std::string limitedAddress(std::string_view address);
