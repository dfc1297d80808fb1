// Rate limits and the addresses they count: buckets per player and per address, their settings, a
// bounded memory, and X-Forwarded-For believed only from a trusted proxy.
#include <gtest/gtest.h>

#include "server/limits/rate_limits.h"
#include "server/security/client_address.h"

namespace {

using namespace std::chrono_literals;

// set returns nothing on success and a message on failure (the last LimitSettings test reads that
// message), so each EXPECT_FALSE checks that a limit was accepted.
LimitSettings settingsWith(std::initializer_list<const char*> limits) {
    LimitSettings settings;
    for (const char* limit : limits) EXPECT_FALSE(settings.set(limit)) << limit;
    return settings;
}

TEST(RateLimiter, ABucketSpentTellsTheWaitAndFillsAgainSteadily) {
    // With the address limit at 0 the address scope takes no part; otherwise no vote could pass.
    // Only the per-player bucket counts here.
    RateLimiter limiter(settingsWith({"votes-per-player=3/hour", "votes-per-address=0/hour"}));
    const auto start = RateLimiter::Clock::now();
    // take returns nothing when the action is allowed, and the wait until it would be allowed when
    // it is not.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(limiter.take(LimitedAction::Vote, "p", "192.0.2.1", start));
    // Three an hour refills one every 3600 / 3 = 1200 seconds. The fourth vote at the start must
    // wait 1200 s; at 1199 s one second is left, and at 1200 s it passes.
    EXPECT_EQ(limiter.take(LimitedAction::Vote, "p", "192.0.2.1", start), std::chrono::seconds(1200));
    EXPECT_EQ(limiter.take(LimitedAction::Vote, "p", "192.0.2.1", start + 1199s), std::chrono::seconds(1));
    EXPECT_FALSE(limiter.take(LimitedAction::Vote, "p", "192.0.2.1", start + 1200s));
    EXPECT_FALSE(limiter.take(LimitedAction::Vote, "q", "192.0.2.1", start));  // each player their own
    EXPECT_FALSE(limiter.take(LimitedAction::Result, "p", "192.0.2.1", start));  // each action its own
}

TEST(RateLimiter, BothScopesMustAllowAndARefusalTakesFromNeither) {
    // The third publish by "a" is refused by its own limit of 2. That refusal takes nothing from
    // the address, which has used 2 of its 3, so "b" gets the last one and "c" is refused. From
    // another address "c" passes, because its refused attempt took nothing from its own bucket.
    RateLimiter limiter(settingsWith({"publish-per-player=2/hour", "publish-per-address=3/hour"}));
    const auto now = RateLimiter::Clock::now();
    EXPECT_FALSE(limiter.take(LimitedAction::Publish, "a", "198.51.100.7", now));
    EXPECT_FALSE(limiter.take(LimitedAction::Publish, "a", "198.51.100.7", now));
    EXPECT_TRUE(limiter.take(LimitedAction::Publish, "a", "198.51.100.7", now));  // a's own limit
    EXPECT_FALSE(limiter.take(LimitedAction::Publish, "b", "198.51.100.7", now)); // the address had one left
    EXPECT_TRUE(limiter.take(LimitedAction::Publish, "c", "198.51.100.7", now));  // now the address is spent
    EXPECT_FALSE(limiter.take(LimitedAction::Publish, "c", "198.51.100.8", now));
}

TEST(RateLimiter, AnIPv6AddressCountsByItsSlash64) {
    RateLimiter limiter(settingsWith({"players-per-address=1/hour"}));
    const auto now = RateLimiter::Clock::now();
    EXPECT_FALSE(limiter.take(LimitedAction::NewPlayer, "", "2001:db8:0:1::5", now));
    EXPECT_TRUE(limiter.take(LimitedAction::NewPlayer, "", "2001:db8:0:1:ffff::9", now));
    EXPECT_FALSE(limiter.take(LimitedAction::NewPlayer, "", "2001:db8:0:2::5", now));
    EXPECT_FALSE(limiter.take(LimitedAction::NewPlayer, "", "::ffff:192.0.2.1", now));
    EXPECT_TRUE(limiter.take(LimitedAction::NewPlayer, "", "192.0.2.1", now));  // the same address, written as IPv4
    EXPECT_EQ(limitedAddress("2001:db8:0:1:2:3:4:5"), "2001:db8:0:1::/64");
}

// Addresses here are plain strings used as keys. "first" is spent, then kMaxBuckets other keys are
// used at the same time, which pushes out "first" as the bucket unused longest. The last key added
// is still remembered, and still spent at one a day.
TEST(RateLimiter, MemoryIsBoundedByForgettingTheBucketsUnusedLongest) {
    RateLimiter limiter(settingsWith({"players-per-address=1/day"}));
    const auto now = RateLimiter::Clock::now();
    EXPECT_FALSE(limiter.take(LimitedAction::NewPlayer, "", "first", now));
    EXPECT_TRUE(limiter.take(LimitedAction::NewPlayer, "", "first", now));
    for (std::size_t i = 0; i < RateLimiter::kMaxBuckets; ++i) limiter.take(LimitedAction::NewPlayer, "", "a" + std::to_string(i), now);
    EXPECT_FALSE(limiter.take(LimitedAction::NewPlayer, "", "first", now));  // forgotten: a fresh bucket
    EXPECT_TRUE(limiter.take(LimitedAction::NewPlayer, "", "a" + std::to_string(RateLimiter::kMaxBuckets - 1), now));
}

TEST(LimitSettings, NamesAndFormsAsTheOptionTakesThem) {
    LimitSettings settings;
    EXPECT_FALSE(settings.set("results-per-address=20/minute"));
    // "20/minute" is kept as an allowance of 20 per one minute.
    EXPECT_EQ(settings.of(LimitedAction::Result, LimitScope::Address), (Allowance{20, std::chrono::minutes(1)}));
    // Each of these must be refused: no value, no unit, an unknown unit, a negative count, an
    // exponent, a scope the players limit does not have, an empty name, and a count too large.
    for (const char* wrong : {"results-per-address", "results-per-address=20", "results-per-address=20/fortnight",
                              "results-per-address=-1/hour", "results-per-address=1e3/hour", "players-per-player=1/hour",
                              "=1/hour", "results-per-address=99999999999/hour"})
        EXPECT_TRUE(settings.set(wrong)) << wrong;
    // An unknown name gets a message that lists the known limits in the option's own form, such as
    // "results-per-player=720/hour".
    EXPECT_NE(settings.set("hugs-per-player=1/hour")->find("results-per-player=720/hour"), std::string::npos);
}

// The peer's own address counts unless the peer is one of the listed proxies. Only then is the
// last address of the last X-Forwarded-For header used, with spaces trimmed. When that entry does
// not parse as an address, or is empty after a trailing comma, the peer's address stands.
TEST(ClientAddress, TheLastForwardedAddressFromATrustedProxyAlone) {
    const std::vector<std::string> proxies{"127.0.0.1", "::1"};
    const struct {
        const char* peer;
        std::vector<std::string> forwarded;
        const char* client;
    } cases[] = {
        {"198.51.100.1", {"203.0.113.5"}, "198.51.100.1"},             // not a proxy: its header is the client's word
        {"127.0.0.1", {}, "127.0.0.1"},
        {"127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
        {"127.0.0.1", {"10.9.9.9, 203.0.113.5"}, "203.0.113.5"},      // what the client wrote first is not believed
        {"127.0.0.1", {"10.9.9.9", "203.0.113.6 "}, "203.0.113.6"},   // the last header's last address
        {"0:0::1", {"2001:db8::7"}, "2001:db8::7"},                   // the proxy by any spelling of its address
        {"127.0.0.1", {"203.0.113.5, not-an-address"}, "127.0.0.1"},
        {"127.0.0.1", {"203.0.113.5,"}, "127.0.0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(clientAddress(c.peer, c.forwarded, proxies), c.client) << c.peer;
}

}  // namespace
