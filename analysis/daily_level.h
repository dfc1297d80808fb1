// The daily level: one level for every player on a UTC day, made by a generator from a seed the date
// gives, so that anyone can make the same file again with corvel-level.
//
// Two rules, by date. Up to the last day of 2026 a day's level is the longest win the searching
// generator finds; from kDeepDailyFrom on, the deepest level whose win stays short, one that a player
// looking a few turns ahead and random play both lose. A day keeps the rule it was first given, so a
// link to any day, shared before or after the change, opens the level it named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "analysis/depth.h"
#include "analysis/generator.h"

struct DailyDate {
    std::int32_t year = 0;
    std::int32_t month = 0;  // 1 to 12
    std::int32_t day = 0;    // 1 to the month's length
};

enum class DailyRule {
    Longest,  // the searching generator's longest win of at least kDailyShortestWin keys
    Deep,     // the deep generator's deepest level, one that shallow play loses
};

// The first day of the deep rule.
inline constexpr DailyDate kDeepDailyFrom{2027, 1, 1};

// Every daily level is a 6 x 6 board.
inline constexpr std::int32_t kDailyWidth = 6;
inline constexpr std::int32_t kDailyHeight = 6;
// The longest rule: the search method's tries (a fraction of a second natively), and the keys a
// day's shortest win takes at least; a seed whose level falls short gives way to the next, at most
// kDailySeeds seeds in all.
inline constexpr std::int64_t kDailyTries = 300;
inline constexpr std::int32_t kDailyShortestWin = 40;
inline constexpr std::int32_t kDailySeeds = 8;
// The deep rule: the deep method's tries and its cap on the win, and the lookahead a day's level
// must defeat (with every random game). A seed whose level a player looking that far ahead wins, or
// a random game escapes, gives way to the next, at most kDeepDailySeeds seeds in all.
inline constexpr std::int64_t kDeepDailyTries = 200;
inline constexpr std::int32_t kDeepDailyMaxKeys = 60;
inline constexpr std::int32_t kDeepDailyBeats = kShallowLookahead;
inline constexpr std::int32_t kDeepDailySeeds = 16;
// The next seed adds this to the last: more than any date's own seed YYYYMMDD, so no later seed
// of one day is another day's first.
inline constexpr std::uint64_t kDailySeedStep = 100'000'000;
// The days there are daily levels for.
inline constexpr std::int32_t kFirstDailyYear = 2000;
inline constexpr std::int32_t kLastDailyYear = 9999;

// "YYYY-MM-DD" read as a real calendar date from kFirstDailyYear to kLastDailyYear, or why not,
// for people.
std::variant<DailyDate, std::string> readDailyDate(std::string_view text);

// "YYYY-MM-DD".
std::string dailyDateText(DailyDate date);

// The rule a day's level is made by.
DailyRule dailyRuleOf(DailyDate date);

// The generator's request for the day's attempt-th seed (from 0), by the day's rule: seed
// YYYYMMDD, then each next seed kDailySeedStep more.
GenerateRequest dailyRequest(DailyDate date, std::int32_t attempt);

struct DailyLevel {
    GeneratedLevel level;
    GenerateRequest request;  // the request that made it
    std::string text;         // the level file
    std::string command;      // the corvel-level command line that writes the same file
};

// The day's level. By the longest rule: the first of its seeds whose shortest win takes at least
// kDailyShortestWin keys; when none of the kDailySeeds does, the longest of them (the first among
// equals). By the deep rule: the first of its seeds whose level no player looking kDeepDailyBeats
// turns ahead wins, nor any random game; when none of the kDeepDailySeeds does, the deepest of them
// (compareDepth; the first among equals). As every generated level, walking a shortest path to the
// exit while ignoring the Brugak loses. Why there is none, for people, when no seed gave a level.
std::variant<DailyLevel, std::string> dailyLevel(DailyDate date);

// The command a player types to make the day's level again, in a file named daily-YYYY-MM-DD.dat:
// for a day of the longest rule, the generate command of its request; for the deep rule,
// corvel-level daily YYYY-MM-DD daily-YYYY-MM-DD.dat.
std::string dailyCommand(DailyDate date, const GenerateRequest& request);
// corvel-level generate FILE --width W --height H --method M --seed N --tries T [--max-keys K]: the
// command that makes the level of `request`.
std::string generateCommand(const std::string& file, const GenerateRequest& request);
