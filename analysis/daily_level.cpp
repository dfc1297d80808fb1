// The daily level's rules: the date read and checked, its seeds, the level each rule takes, and the
// command that makes it again.
#include "analysis/daily_level.h"

#include <cstdio>
#include <optional>

#include "analysis/solver.h"
#include "game/level_text.h"

namespace {

constexpr std::string_view kDateForm = "YYYY-MM-DD";

bool leapYear(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t daysInMonth(std::int32_t year, std::int32_t month) {
    constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// The digits of text[from, from + count) as a number; the caller has checked they are digits.
std::int32_t digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    std::int32_t value = 0;
    for (char c : text.substr(from, count)) value = value * 10 + (c - '0');
    return value;
}

bool writtenAsDate(std::string_view text) {
    if (text.size() != kDateForm.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kDateForm[i] == '-' ? text[i] != '-' : !digit) return false;
    }
    return true;
}

// YYYYMMDD as a number: a day's first seed, and in the calendar's order.
std::uint64_t firstSeed(DailyDate date) {
    return static_cast<std::uint64_t>(date.year) * 10000 + static_cast<std::uint64_t>(date.month) * 100 +
           static_cast<std::uint64_t>(date.day);
}

std::string dailyFile(DailyDate date) { return "daily-" + dailyDateText(date) + ".dat"; }

// A level made from one of the day's seeds, and how it measures up to its rule.
struct DailyTry {
    DailyLevel daily;
    std::optional<Depth> depth;  // the deep rule's measure
};

// The longest rule: the longer win is the better level, and kDailyShortestWin keys are enough.
bool longerWin(const DailyTry& a, const DailyTry& b) { return a.daily.level.shortestWin > b.daily.level.shortestWin; }
bool longEnough(const DailyTry& t) { return t.daily.level.shortestWin >= kDailyShortestWin; }

// The deep rule: the deeper level is the better, and one that shallow play loses is enough.
bool deeperLevel(const DailyTry& a, const DailyTry& b) {
    if (!a.depth || !b.depth) return a.depth.has_value() && !b.depth.has_value();
    return std::is_gt(compareDepth(*a.depth, *b.depth));
}
bool deepEnough(const DailyTry& t) { return t.depth && defeatsShallowPlay(*t.depth, kDeepDailyBeats); }

// The first of `seeds` tries that is good enough, else the best of them (the first among equals).
template <typename Better, typename Enough>
std::optional<DailyLevel> firstGoodEnough(DailyDate date, std::int32_t seeds, bool depthCounts, Better better, Enough enough) {
    std::optional<DailyTry> best;
    for (std::int32_t attempt = 0; attempt < seeds; ++attempt) {
        const GenerateRequest request = dailyRequest(date, attempt);
        std::optional<GeneratedLevel> level = generateLevel(request);
        if (!level) continue;
        DailyTry made{DailyLevel{*level, request, levelText(level->maze), dailyCommand(date, request)}, std::nullopt};
        if (depthCounts) made.depth = measureDepth(made.daily.level.maze, solveLevel(made.daily.level.maze).keys);
        if (enough(made)) return std::move(made.daily);
        if (!best || better(made, *best)) best = std::move(made);
    }
    if (!best) return std::nullopt;
    return std::move(best->daily);
}

}  // namespace

std::variant<DailyDate, std::string> readDailyDate(std::string_view text) {
    if (!writtenAsDate(text)) return "a date is written " + std::string(kDateForm) + ", as 2026-12-10";
    const DailyDate date{digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)};
    const std::string written(text);
    if (date.year < kFirstDailyYear || date.year > kLastDailyYear)
        return "there are daily levels for the years " + std::to_string(kFirstDailyYear) + " to " +
               std::to_string(kLastDailyYear) + ", not for " + written;
    if (date.month < 1 || date.month > 12) return written + " is not a date: a year has months 01 to 12";
    const std::int32_t days = daysInMonth(date.year, date.month);
    if (date.day < 1 || date.day > days)
        return written + " is not a date: that month has days 01 to " + std::to_string(days);
    return date;
}

std::string dailyDateText(DailyDate date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                  static_cast<int>(date.day));
    return text;
}

DailyRule dailyRuleOf(DailyDate date) { return firstSeed(date) < firstSeed(kDeepDailyFrom) ? DailyRule::Longest : DailyRule::Deep; }

GenerateRequest dailyRequest(DailyDate date, std::int32_t attempt) {
    GenerateRequest request;
    request.width = kDailyWidth;
    request.height = kDailyHeight;
    request.seed = firstSeed(date) + static_cast<std::uint64_t>(attempt) * kDailySeedStep;
    if (dailyRuleOf(date) == DailyRule::Longest) {
        request.method = GenerateMethod::Search;
        request.tries = kDailyTries;
    } else {
        request.method = GenerateMethod::Deep;
        request.tries = kDeepDailyTries;
        request.maxKeys = kDeepDailyMaxKeys;
    }
    return request;
}

std::variant<DailyLevel, std::string> dailyLevel(DailyDate date) {
    const std::optional<DailyLevel> made = dailyRuleOf(date) == DailyRule::Longest
                                               ? firstGoodEnough(date, kDailySeeds, false, longerWin, longEnough)
                                               : firstGoodEnough(date, kDeepDailySeeds, true, deeperLevel, deepEnough);
    if (!made) return "no level was found for " + dailyDateText(date);
    return *made;
}

std::string dailyCommand(DailyDate date, const GenerateRequest& request) {
    if (dailyRuleOf(date) == DailyRule::Longest) return generateCommand(dailyFile(date), request);
    return "corvel-level daily " + dailyDateText(date) + " " + dailyFile(date);
}

std::string generateCommand(const std::string& file, const GenerateRequest& request) {
    std::string command = "corvel-level generate " + file + " --width " + std::to_string(request.width) + " --height " +
                          std::to_string(request.height);
    for (const auto& [name, method] : kGenerateMethods)
        if (method == request.method) command += " --method " + std::string(name);
    command += " --seed " + std::to_string(request.seed) + " --tries " + std::to_string(request.tries);
    if (request.method == GenerateMethod::Deep) command += " --max-keys " + std::to_string(request.maxKeys);
    return command;
}
