// The daily level and hints: every day keeps the level it was given, which is the file its shown
// command writes; dates are checked as a calendar does, and a hint starts a shortest win from the
// position on the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "analysis/daily_level.h"
#include "analysis/depth.h"
#include "analysis/hint.h"
#include "analysis/solver.h"
#include "game/level.h"
#include "game/rules.h"
#include "tests/level_fixtures.h"
#include "tests/temp_folder.h"
#include "tests/tool_runner.h"

namespace fs = std::filesystem;

namespace {

DailyDate dateOf(const std::string& text) {
    auto date = readDailyDate(text);
    if (auto* fault = std::get_if<std::string>(&date)) ADD_FAILURE() << text << ": " << *fault;
    return std::get_if<DailyDate>(&date) ? std::get<DailyDate>(date) : DailyDate{};
}

std::vector<std::string> wordsOf(const std::string& command) {
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

DailyLevel dailyOf(const std::string& day) {
    auto made = dailyLevel(dateOf(day));
    if (auto* fault = std::get_if<std::string>(&made)) ADD_FAILURE() << day << ": " << *fault;
    return std::get_if<DailyLevel>(&made) ? std::get<DailyLevel>(made) : DailyLevel{};
}

// Days on both sides of the deep rule's first, each with the level file it was given: those before
// were made by the longest rule before the deep one existed, and must never change, since links to
// them are shared; those after hold the deep rule to its word in the same way.
struct Day {
    std::string date;
    DailyRule rule;
};
const Day kDays[] = {
    {"2000-01-01", DailyRule::Longest},
    {"2024-02-29", DailyRule::Longest},
    {"2026-03-03", DailyRule::Longest},  // its first seed's level takes 35 keys: a later seed's
    {"2026-12-10", DailyRule::Longest},
    {"2026-12-31", DailyRule::Longest},
    {"2027-01-01", DailyRule::Deep},
    {"2027-01-04", DailyRule::Deep},  // a random game escapes its first seed's level: a later seed's
    {"2027-03-21", DailyRule::Deep},  // the same, though its first seed's level is the deepest of the day's
    {"2028-02-29", DailyRule::Deep},
    {"9999-12-31", DailyRule::Deep},
};

std::string keptLevel(const std::string& day) { return slurp(CORVEL_SOURCE_DIR "/tests/levels/daily/" + day + ".dat"); }

Depth depthOf(const Maze& maze) {
    const auto depth = measureDepth(maze, solveLevel(maze).keys);
    EXPECT_TRUE(depth);
    return depth.value_or(Depth{});
}

TEST(DailyLevel, EveryDayKeepsTheLevelItWasGiven) {
    for (const Day& day : kDays) {
        SCOPED_TRACE(day.date);
        EXPECT_EQ(dailyRuleOf(dateOf(day.date)), day.rule);
        EXPECT_EQ(dailyOf(day.date).text, keptLevel(day.date));
    }
}

TEST(DailyLevel, IsTheFileItsShownCommandAndTheDailyCommandWrite) {
    const TempFolder temp;
    for (const Day& day : kDays) {
        SCOPED_TRACE(day.date);
        const DailyLevel daily = dailyOf(day.date);
        // The command the page shows, run with its output in the test's folder instead of the current one.
        std::vector<std::string> words = wordsOf(daily.command);
        const std::string file = "daily-" + day.date + ".dat";
        if (day.rule == DailyRule::Longest) {
            ASSERT_GE(words.size(), 3u);
            EXPECT_EQ((std::vector<std::string>{words[0], words[1], words[2]}), (std::vector<std::string>{"corvel-level", "generate", file}));
            words[2] = (temp.path() / ("shown-" + file)).string();
        } else {
            EXPECT_EQ(words, (std::vector<std::string>{"corvel-level", "daily", day.date, file}));
            words[3] = (temp.path() / ("shown-" + file)).string();
        }
        ASSERT_EQ(runTool({words.begin() + 1, words.end()}).status, 0);
        EXPECT_EQ(slurp((temp.path() / ("shown-" + file)).string()), daily.text);

        // corvel-level daily writes any day's level, and prints the generate command that writes it too.
        const std::string written = (temp.path() / file).string();
        const ToolResult made = runTool({"daily", day.date, written});
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(slurp(written), daily.text);
        const std::string sameFile = "The same file: ";
        const std::size_t at = made.out.find(sameFile);
        ASSERT_NE(at, std::string::npos) << made.out;
        words = wordsOf(made.out.substr(at + sameFile.size()));
        ASSERT_GE(words.size(), 3u);
        EXPECT_EQ(words[2], written);
        words[2] = (temp.path() / ("generated-" + file)).string();
        ASSERT_EQ(runTool({words.begin() + 1, words.end()}).status, 0);
        EXPECT_EQ(slurp(words[2]), daily.text);
    }
}

// The longest rule takes the first seed whose win takes kDailyShortestWin keys; the deep rule the
// first whose level a player looking kDeepDailyBeats turns ahead loses, and every random game.
TEST(DailyLevel, TakesTheFirstSeedItsRuleCallsAPuzzle) {
    for (const Day& day : kDays) {
        SCOPED_TRACE(day.date);
        const DailyDate date = dateOf(day.date);
        const DailyLevel daily = dailyOf(day.date);
        const auto goodEnough = [&](const Maze& maze, std::int32_t win) {
            return day.rule == DailyRule::Longest ? win >= kDailyShortestWin : defeatsShallowPlay(depthOf(maze), kDeepDailyBeats);
        };
        EXPECT_TRUE(goodEnough(daily.level.maze, daily.level.shortestWin));
        EXPECT_EQ(daily.request.method, day.rule == DailyRule::Longest ? GenerateMethod::Search : GenerateMethod::Deep);
        for (std::int32_t attempt = 0; dailyRequest(date, attempt).seed < daily.request.seed; ++attempt) {
            const auto earlier = generateLevel(dailyRequest(date, attempt));
            ASSERT_TRUE(earlier);
            EXPECT_FALSE(goodEnough(earlier->maze, earlier->shortestWin)) << "seed " << attempt;
        }
        if (day.date == "2026-03-03" || day.date == "2027-01-04" || day.date == "2027-03-21") {
            EXPECT_NE(daily.request.seed, dailyRequest(date, 0).seed);
        }

        Maze maze;
        ASSERT_FALSE(maze.loadFromText(daily.text, day.date));
        EXPECT_EQ(maze.size, (Position{kDailyWidth, kDailyHeight}));
        const std::size_t win = solveLevel(maze).keys.size();
        EXPECT_EQ(win, static_cast<std::size_t>(daily.level.shortestWin));
        if (day.rule == DailyRule::Deep) {
            EXPECT_LE(win, static_cast<std::size_t>(kDeepDailyMaxKeys));
        }
        EXPECT_FALSE(someShortestWalkWins(maze));
    }
}

TEST(DailyLevel, SeedsStartAtTheDateAndNeverMeetAnotherDaysFirst) {
    EXPECT_EQ(dailyRequest(dateOf("2026-12-10"), 0).seed, 20261210u);
    EXPECT_EQ(dailyRequest(dateOf("2026-12-10"), 2).seed, 220261210u);
    EXPECT_EQ(dailyRequest(dateOf("2027-01-01"), 1).seed, 120270101u);
    EXPECT_GT(kDailySeedStep, dailyRequest(dateOf("9999-12-31"), 0).seed);
    EXPECT_EQ(dailyCommand(dateOf("2026-12-10"), dailyRequest(dateOf("2026-12-10"), 0)),
              "corvel-level generate daily-2026-12-10.dat --width 6 --height 6 --method search --seed 20261210 --tries 300");
    EXPECT_EQ(dailyCommand(dateOf("2027-01-01"), dailyRequest(dateOf("2027-01-01"), 1)), "corvel-level daily 2027-01-01 daily-2027-01-01.dat");
}

TEST(DailyLevel, TheDailyCommandRefusesWhatIsNoDay) {
    const TempFolder temp;
    const std::string out = (temp.path() / "never.dat").string();
    struct Refused {
        std::vector<std::string> args;
        std::string says;
    };
    for (const Refused& bad : std::vector<Refused>{
             {{"daily", "2027-02-29", out}, "corvel-level: daily: 2027-02-29 is not a date: that month has days 01 to 28\n"},
             {{"daily", "1999-12-31", out}, "corvel-level: daily: there are daily levels for the years 2000 to 9999, not for 1999-12-31\n"},
             {{"daily", "today", out}, "corvel-level: daily: a date is written YYYY-MM-DD, as 2026-12-10\n"},
             {{"daily", "2027-01-01"}, "OUT is required"},
         }) {
        const ToolResult r = runTool(bad.args);
        EXPECT_EQ(r.status, 2) << bad.args[1];
        EXPECT_NE(r.err.find(bad.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(DailyLevel, DatesAreReadAsTheCalendarHasThem) {
    for (const std::string day : {"2000-01-01", "2000-02-29", "2024-02-29", "2026-12-31", "9999-12-31"})
        EXPECT_EQ(dailyDateText(dateOf(day)), day);
    struct Refused {
        std::string text, says;
    };
    for (const Refused& bad : std::vector<Refused>{
             {"2026-02-29", "that month has days 01 to 28"},
             {"2100-02-29", "that month has days 01 to 28"},
             {"2026-04-31", "that month has days 01 to 30"},
             {"2026-12-00", "that month has days 01 to 31"},
             {"2026-13-01", "months 01 to 12"},
             {"2026-00-10", "months 01 to 12"},
             {"1999-12-31", "the years 2000 to 9999, not for 1999-12-31"},
             {"0000-01-01", "the years 2000 to 9999"},
             {"10000-01-01", "a date is written YYYY-MM-DD"},
             {"2026-1-10", "a date is written YYYY-MM-DD"},
             {"2026/12/10", "a date is written YYYY-MM-DD"},
             {"+026-12-10", "a date is written YYYY-MM-DD"},
             {" 2026-12-10", "a date is written YYYY-MM-DD"},
             {"2026-12-1\xd9", "a date is written YYYY-MM-DD"},
             {"", "a date is written YYYY-MM-DD"},
         }) {
        auto date = readDailyDate(bad.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(date)) << bad.text;
        EXPECT_NE(std::get<std::string>(date).find(bad.says), std::string::npos) << bad.text << ": " << std::get<std::string>(date);
    }
}

TEST(Hint, StartsAShortestWinFromWhereThePiecesStand) {
    Maze maze;
    ASSERT_FALSE(maze.loadFromText(slurp(CORVEL_SOURCE_DIR "/GameData.dat"), "GameData.dat"));
    const Solution fromStart = solveLevel(maze);
    // Along the level's own shortest win, every position's hint is one key shorter than the last.
    GameStatus status = Playing;
    for (std::size_t played = 0; played < fromStart.keys.size(); ++played) {
        const Hint hint = hintFrom(maze, maze.heroPos, maze.monsterPos);
        ASSERT_TRUE(hint.searched && hint.winnable) << played;
        EXPECT_EQ(hint.length, static_cast<std::int32_t>(fromStart.keys.size() - played)) << played;
        Maze after = maze;
        GameStatus afterStatus = Playing;
        handleKey(after, afterStatus, static_cast<unsigned char>(hint.key));
        if (afterStatus == Escaped) EXPECT_EQ(hint.length, 1);
        else EXPECT_EQ(hintFrom(after, after.heroPos, after.monsterPos).length, hint.length - 1) << played;
        handleKey(maze, status, static_cast<unsigned char>(fromStart.keys[played]));
    }
    EXPECT_EQ(status, Escaped);
}

TEST(Hint, SaysWhenNoWayIsLeftOrTheBoardIsTooLarge) {
    const Maze maze = corridor();
    const Hint blocked = hintFrom(maze, {0, 0}, {4, 0});  // the Brugak stands between Corvel and the exit
    EXPECT_TRUE(blocked.searched);
    EXPECT_FALSE(blocked.winnable);
    const Hint free = hintFrom(maze, {3, 0}, {0, 0});
    EXPECT_TRUE(free.winnable);
    EXPECT_EQ(free.key, 'd');
    EXPECT_EQ(free.length, 2);

    Maze large;
    large.size = {9000, 1};
    large.cells.assign(9000, kOpenLeft | kOpenRight);
    EXPECT_FALSE(hintFrom(large, {0, 0}, {1, 1}).searched);
}

TEST(Hint, IsRefusedOffTheBoardAndAfterTheGame) {
    const Maze maze = corridor();
    EXPECT_FALSE(hintPositionFault(maze, {0, 0}, {4, 0}));
    struct Refused {
        Position hero, monster;
        std::string says;
    };
    for (const Refused& bad : std::vector<Refused>{
             {{5, 0}, {0, 0}, "the game is over: Corvel has escaped"},
             {{6, 0}, {0, 0}, "Corvel at (6, 0) is not on the board"},
             {{-1, 0}, {0, 0}, "Corvel at (-1, 0) is not on the board"},
             {{0, 0}, {0, 1}, "the Brugak at (0, 1) is not on the board"},
             {{1, 0}, {1, 0}, "the game is over: the Brugak has caught Corvel"},
         })
        EXPECT_EQ(hintPositionFault(maze, bad.hero, bad.monster).value_or("none"), bad.says);
}

}  // namespace
