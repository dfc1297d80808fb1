// The rules the gallery asks of the game and the analysis: proving a level, replaying a result,
// the daily level's window.
#include <gtest/gtest.h>

#include <variant>

#include "analysis/difficulty.h"
#include "analysis/level_check.h"
#include "analysis/level_json.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "game/level_text.h"
#include "server/rules/daily_window.h"
#include "server/rules/level_figures.h"
#include "server/rules/replay.h"
#include "server/rules/time_text.h"
#include "tests/server/gallery_levels.h"

namespace {

// Par must be the solver's key count, traps must be countTraps over the solution, and the stored
// text must be levelText's one written form. The depth figures must equal check --json's values
// under the same names.
TEST(ProveLevel, FiguresAreTheSolversAndTheTextTheWritersOneForm) {
    for (const char* name : {"01-4x4.dat", "15-6x7.dat", "37-10x10.dat"}) {
        const std::string bytes = packLevel(name);
        auto proven = proveLevel(bytes);
        ASSERT_EQ(proven.index(), 0u) << name << ": " << std::get<1>(proven);
        const ProvenLevel& level = std::get<0>(proven);
        Maze maze;
        // loadFromText returns false on success.
        ASSERT_FALSE(maze.loadFromText(bytes, name));
        const Solution solution = solveLevel(maze);
        EXPECT_EQ(level.figures.par, static_cast<std::int32_t>(solution.keys.size())) << name;
        EXPECT_EQ(level.figures.traps, countTraps(maze, solution.keys)) << name;
        EXPECT_EQ(level.text, levelText(maze)) << name;
        // The depth figures are check --json's, under its names.
        const Json checked = checkJson("level", checkLevel(bytes, "level"));
        for (const auto& [figure, value] : level.figures.depth.items()) EXPECT_EQ(value, checked.at(figure)) << name << ": " << figure;
        // These levels are small enough that lockOutTraps is computed, not left null.
        EXPECT_FALSE(level.figures.depth.at("lockOutTraps").is_null()) << name;
        // The same level written another way is the same text.
        std::string crlf;
        // Every LF becomes CRLF.
        for (char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // The CRLF copy with an extra trailing line must prove to the same text, so line endings
        // and that trailing line do not affect the stored text.
        EXPECT_EQ(std::get<0>(proveLevel(crlf + "a note\r\n")).text, level.text) << name;
    }
}

// A 33-wide open board is past the size the analysis counts traps for. Traps are then absent and
// all four depth figures are null, while par, 33, is still given.
TEST(ProveLevel, TrapsAndDepthAreLeftOutAboveTheSizeTheAnalysisCountsThem) {
    auto proven = proveLevel(openBoardLevel(33));
    ASSERT_EQ(proven.index(), 0u) << std::get<1>(proven);
    EXPECT_FALSE(std::get<0>(proven).figures.traps.has_value());
    const Json& depth = std::get<0>(proven).figures.depth;
    EXPECT_EQ(depth.size(), 4u);
    for (const Json& value : depth) EXPECT_TRUE(value.is_null()) << depth;
    EXPECT_EQ(std::get<0>(proven).figures.par, 33);
}

// A refusal is variant index 1 holding the checker's sentence. Only its start is compared, so
// "sealed" checks just the prefix before the unwinnable reason.
TEST(ProveLevel, RefusalsAreTheCheckersSentences) {
    const struct {
        const char* what;
        std::string bytes;
        const char* sentence;
    } cases[] = {
        {"empty", "", "level:1: the board size (\"W H\") is missing: the file is empty"},
        {"no space", "66\n", "level:1: the board size (\"W H\") has no space"},
        {"hero outside", "2 2\n5 5\n0 0\n2 0\n15\n15\n15\n15\n", "level:2: the hero's start (5, 5) lies outside the 2 by 2 board"},
        {"too wide", "65 1\n0 0\n1 0\n65 0\n", "level:1: the board of 65 by 1 is larger than the gallery's 64 by 64"},
        {"too tall", "1 65\n0 0\n0 1\n0 65\n", "level:1: the board of 1 by 65 is larger than the gallery's 64 by 64"},
        {"sealed", "2 1\n0 0\n1 0\n5 5\n0\n0\n", "the level cannot be won: "},
    };
    // A board wider or taller than 64 is refused with 65 as the first failing size, and a 1 by 65
    // board fails on height alone.
    for (const auto& c : cases) {
        auto proven = proveLevel(c.bytes);
        ASSERT_EQ(proven.index(), 1u) << c.what;
        EXPECT_TRUE(std::get<1>(proven).starts_with(c.sentence)) << c.what << ": " << std::get<1>(proven);
    }
}

struct ReplayCase {
    const char* keys;
    GameStatus outcome;  // Playing for a refusal
    std::int64_t turns;
    const char* refusal;
};

// On this corridor "ddd" is caught at turn 3, so a fourth d is refused as coming after the end.
// "da" leaves the game going, so it is refused as well.
TEST(ReplayResult, KeysEndTheGameAtTheirLastAndWallKeysPassNoTurn) {
    Maze maze;
    ASSERT_FALSE(maze.loadFromText(corridorLevel(1), "corridor"));  // 5 wide: "ddd" walks into the Brugak
    // Non-ASCII bytes or a capital letter after a valid first key are refused at key 2.
    const ReplayCase cases[] = {
        {"aa", Escaped, 2, nullptr},
        {"faa", Escaped, 3, nullptr},
        {"wasa", Escaped, 2, nullptr},
        {"dddd", Playing, 0, "key 4 comes after the game ended at key 3"},
        {"ddd", Caught, 3, nullptr},
        {"da", Playing, 0, "the game is still on after the last key"},
        {"", Playing, 0, "there are no keys"},
        {"a\xC3\xA9", Playing, 0, "key 2 is not one of the keys wasdf"},
        {"aF", Playing, 0, "key 2 is not one of the keys wasdf"},
    };
    for (const ReplayCase& c : cases) {
        auto played = replayResult(maze, c.keys);
        if (c.refusal) {
            ASSERT_EQ(played.index(), 1u) << c.keys;
            // rfind with position 0 is a starts-with test on the refusal sentence.
            EXPECT_EQ(std::get<1>(played).rfind(c.refusal, 0), 0u) << c.keys << ": " << std::get<1>(played);
        } else {
            ASSERT_EQ(played.index(), 0u) << c.keys << ": " << std::get<1>(played);
            EXPECT_EQ(std::get<0>(played).outcome, c.outcome) << c.keys;
            EXPECT_EQ(std::get<0>(played).turns, c.turns) << c.keys;
        }
    }
}

// Moving heroPos on the loaded maze does not change the result: "aa" still escapes, as it does
// from the level's start.
TEST(ReplayResult, PlaysFromTheLevelsStartWhereverThePiecesStand) {
    Maze maze;
    ASSERT_FALSE(maze.loadFromText(corridorLevel(1), "corridor"));
    maze.heroPos = {3, 0};
    EXPECT_EQ(std::get<0>(replayResult(maze, "aa")).outcome, Escaped);
}

// A day opens when its midnight reaches UTC+14, at 10:00 UTC the day before. It closes when its
// end passes UTC-12, at 12:00 UTC the day after. Each side is checked one second before and at the
// boundary.
TEST(DailyWindow, ADayTakesResultsFromItsFirstMidnightOnEarthToItsLast) {
    using namespace std::chrono;
    const DailyDate date{2026, 12, 10};
    // Builds a UTC time on a December day of the test year. Passing 3599 seconds gives hh:59:59.
    const auto at = [](int day, int hour, int second) { return sys_days{2026y / December / day} + hours(hour) + seconds(second); };
    const struct {
        system_clock::time_point now;
        DayState state = DayState::Open;
    } cases[] = {
        {at(9, 9, 3599), DayState::NotYet},  // 09:59:59 UTC on the 9th: nowhere the 10th yet
        {at(9, 10, 0), DayState::Open},      // midnight at UTC+14
        {at(10, 12, 0), DayState::Open},
        {at(11, 11, 3599), DayState::Open},  // 23:59:59 at UTC-12
        {at(11, 12, 0), DayState::Closed},
    };
    for (const auto& c : cases) EXPECT_EQ(dayStateAt(date, c.now), c.state);
    // The id is "daily-" followed by the date, the same form the report test posts to.
    EXPECT_EQ(dailyLevelId(date), "daily-2026-12-10");
}

// rfc3339 takes milliseconds since the epoch and prints UTC with exactly three fractional digits
// and a Z. The cases cover the epoch itself, a leap day and 999 milliseconds.
TEST(Rfc3339, UtcToTheMillisecond) {
    EXPECT_EQ(rfc3339(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(rfc3339(1'796'292'645'007), "2026-12-03T10:10:45.007Z");
    EXPECT_EQ(rfc3339(951'868'799'999), "2000-02-29T23:59:59.999Z");
}

}  // namespace
