// Results over HTTP: proven by replaying their keys, rated once per player and level, ranked on
// leaderboards; and the daily level, the site's own, taking results while its day lasts somewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "analysis/daily_level.h"
#include "analysis/solver.h"
#include "tests/server/gallery_fixture.h"
#include "tests/server/gallery_levels.h"
#include "tests/tool_runner.h"

namespace {

class Results : public GalleryTest {};

// The solve tool's JSON gives both the keys and their count. A win with those keys must report
// that count as its keys and as par, and rank first because nobody else has played.
TEST_P(Results, AWinWithSolvesKeysRanksFirstAtPar) {
    const Player player = server().newPlayer("Solver");
    const std::string file = std::string(CORVEL_SOURCE_DIR) + "/levels/15-6x7.dat";
    const Json solved = Json::parse(runTool({"solve", "--json", file}).out);
    const std::string keys = solved["keys"];
    const std::string level = server().publishedId(packLevel("15-6x7.dat"), player);
    const Reply won = server().result(level, keys, player);
    ASSERT_EQ(won.status, 201) << won.text;
    EXPECT_EQ(won.body["outcome"], "escaped");
    EXPECT_EQ(won.body["keys"], solved["length"]);
    EXPECT_EQ(won.body["par"], solved["length"]);
    EXPECT_EQ(won.body["rank"], 1);
}

struct KeysCase {
    // what labels the case in failure messages. The other fields are checked only for the status
    // noted beside them.
    const char* what;
    std::string keys;
    int status;
    const char* outcome;  // for 201
    // The reply's "keys" figure counts turns, so keys that bump a wall are not included: "aswa" is
    // four characters but two turns.
    int turns;            // for 201
    const char* error;    // for 4xx, a part of the sentence
};

TEST_P(Results, KeysAreReplayedAndOnlyAGameTheyEndCounts) {
    const Player player = server().newPlayer();
    int n = 0;
    // freshCorridor writes n, and corridorLoss(n) turns it into losing keys for that same
    // corridor.
    const std::string level = server().publishedId(freshCorridor(&n), player);
    const std::string loss = corridorLoss(n);
    // Replay failures are 422 with the reason in the error text, while more than 1000000 keys is
    // refused earlier with 400. A wait counts as a turn ("faa" is 3), a wall bump does not, and
    // keys after the game ends make the whole result refused.
    const KeysCase cases[] = {
        {"a win", "aa", 201, "escaped", 2, ""},
        {"a longer win", "daaa", 201, "escaped", 4, ""},
        {"a wait is a turn", "faa", 201, "escaped", 3, ""},
        {"a key into a wall is none", "aswa", 201, "escaped", 2, ""},  // s and w bump the corridor's walls
        {"walking into the Brugak", loss, 201, "caught", static_cast<int>(loss.size()), ""},
        {"short: the game goes on", "a", 422, "", 0, "still on after the last key"},
        {"overlong: a key after the end", "aaf", 422, "", 0, "key 3 comes after the game ended at key 2"},
        {"forged: not a key", "ax", 422, "", 0, "key 2 is not one of the keys wasdf"},
        {"forged: a capital", "aA", 422, "", 0, "key 2 is not one of"},
        {"forged: a claimed win that loses", loss + "a", 422, "", 0, "comes after the game ended"},
        {"no keys", "", 422, "", 0, "no keys"},
        {"a million and one keys", std::string(1'000'001, 'f'), 400, "", 0, "more than 1000000 keys"},
    };
    for (const KeysCase& c : cases) {
        const Reply reply = server().result(level, c.keys, player);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text.substr(0, 300);
        if (c.status == 201) {
            EXPECT_EQ(reply.body["outcome"], c.outcome) << c.what;
            EXPECT_EQ(reply.body["keys"], c.turns) << c.what;
            // Only an escape carries a rank. A caught result is stored but gets no place.
            EXPECT_EQ(reply.body.contains("rank"), std::string(c.outcome) == "escaped") << c.what;
        } else {
            EXPECT_NE(reply.error().find(c.error), std::string::npos) << c.what << ": " << reply.text.substr(0, 300);
        }
    }
    // Only the five accepted cases count: all five as plays, and the four escapes as wins. Refused
    // results count as neither.
    const Reply shown = server().get("/api/v1/levels/" + level);
    EXPECT_EQ(shown.body["plays"], 5);
    EXPECT_EQ(shown.body["wins"], 4);
}

// Fields of the wrong type are refused with 400 and a message naming the field. An unknown level
// gives 404 and a missing token gives 401.
TEST_P(Results, ResultsNeedKeysOfTheRightTypeAndALevel) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    const std::string path = "/api/v1/levels/" + level + "/results";
    const struct {
        Json body;
        const char* error;
    } cases[] = {
        {Json{{"keys", 5}}, "\"keys\" must be a string"},
        {Json{{"keys", "aa"}, {"hints", "yes"}}, "\"hints\" must be true or false"},
        {Json{{"keys", "aa"}, {"undo", 1}}, "\"undo\" must be true or false"},
        {Json::object(), "has no \"keys\""},
    };
    for (const auto& c : cases) {
        const Reply reply = server().write("POST", path, c.body, player.token);
        EXPECT_EQ(reply.status, 400) << reply.text;
        EXPECT_NE(reply.error().find(c.error), std::string::npos) << reply.text;
    }
    EXPECT_EQ(server().result("nosuchlevel", "aa", player).status, 404);
    EXPECT_EQ(server().write("POST", path, Json{{"keys", "aa"}}).status, 401);
}

// The comparisons with 1500 treat it as where both a new player and a new level start. A win
// raises the player and lowers the level. A repeat by the same player is unrated and leaves both
// unchanged. The loser's first result is rated, lowers the loser and raises the level, and the
// GETs for the level and the player report the same new ratings.
TEST_P(Results, TheFirstFinishedAttemptAloneIsRatedAndMovesBothRatings) {
    const Player winner = server().newPlayer(), loser = server().newPlayer();
    int n = 0;
    const std::string level = server().publishedId(freshCorridor(&n), winner);
    const Reply first = server().result(level, "aa", winner);
    EXPECT_TRUE(first.body["rated"].get<bool>());
    EXPECT_GT(first.body["playerRating"].get<double>(), 1500);
    EXPECT_LT(first.body["levelRating"].get<double>(), 1500);
    const Reply again = server().result(level, "aa", winner);
    EXPECT_FALSE(again.body["rated"].get<bool>());
    EXPECT_EQ(again.body["playerRating"], first.body["playerRating"]);
    EXPECT_EQ(again.body["levelRating"], first.body["levelRating"]);
    const Reply lost = server().result(level, corridorLoss(n), loser);
    EXPECT_TRUE(lost.body["rated"].get<bool>());
    EXPECT_LT(lost.body["playerRating"].get<double>(), 1500);
    EXPECT_GT(lost.body["levelRating"].get<double>(), first.body["levelRating"].get<double>());
    EXPECT_EQ(server().get("/api/v1/levels/" + level).body["rating"], lost.body["levelRating"]);
    EXPECT_EQ(server().get("/api/v1/players/" + loser.id).body["rating"], lost.body["playerRating"]);
}

class Leaderboards : public GalleryTest {};

// first wins in 4 keys and ranks 1. second wins in 2 and goes ahead. third also needs 2 but is
// later, so ranks 2, and a worse win keeps that best. first then reaches 2 keys, but that win is
// the latest, so first ranks 3. The board is therefore ordered Second, Third, First, all at 2
// keys.
TEST_P(Leaderboards, BestWinsRankByKeysThenByTheEarlierWin) {
    const Player first = server().newPlayer("First"), second = server().newPlayer("Second"), third = server().newPlayer("Third"),
                 loser = server().newPlayer("Loser");
    int n = 0;
    const std::string level = server().publishedId(freshCorridor(&n), first);
    ASSERT_EQ(server().result(level, "daaa", first).body["rank"], 1);
    ASSERT_EQ(server().result(level, "aa", second).body["rank"], 1);  // fewer keys go ahead
    ASSERT_EQ(server().result(level, "aa", third).body["rank"], 2);   // as few, but later
    ASSERT_EQ(server().result(level, "daaa", third).body["rank"], 2); // a worse win keeps the best
    ASSERT_EQ(server().result(level, "aa", first).body["rank"], 3);   // first's best is now as few, later still
    ASSERT_EQ(server().result(level, corridorLoss(n), loser).status, 201);

    // Sending third's token makes "mine" third's own row.
    const Reply board = server().get("/api/v1/levels/" + level + "/leaderboard", third.token);
    ASSERT_EQ(board.status, 200) << board.text;
    std::vector<std::string> names;
    for (const Json& entry : board.body["entries"]) {
        names.push_back(entry["name"]);
        EXPECT_EQ(entry["keys"], 2);
        // Each entry's time is a UTC timestamp ending in Z.
        EXPECT_TRUE(entry["at"].get<std::string>().ends_with("Z"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Second", "Third", "First"}));
    EXPECT_EQ(board.body["mine"]["rank"], 2);
    EXPECT_EQ(board.body["mine"]["player"], third.id);

    // With limit=1 only the top entry is listed. The loser has no row, so "mine" is null, and
    // without a token it is null as well.
    const Reply top = server().get("/api/v1/levels/" + level + "/leaderboard?limit=1", loser.token);
    EXPECT_EQ(top.body["entries"].size(), 1u);
    EXPECT_TRUE(top.body["mine"].is_null());  // a loss puts no one on the board
    EXPECT_TRUE(server().get("/api/v1/levels/" + level + "/leaderboard").body["mine"].is_null());
}

// P3 wins in 4 keys against three 2-key wins, so ranks fourth. The board is cut to two entries,
// but "mine" still returns P3's row with its rank and keys.
TEST_P(Leaderboards, MineIsTheCallersRowWhereverItStands) {
    const Player author = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), author);
    std::vector<Player> players;
    for (int i = 0; i < 4; ++i) {
        players.push_back(server().newPlayer("P" + std::to_string(i)));
        ASSERT_EQ(server().result(level, i == 3 ? "daaa" : "aa", players.back()).status, 201);
    }
    const Reply board = server().get("/api/v1/levels/" + level + "/leaderboard?limit=2", players[3].token);
    EXPECT_EQ(board.body["entries"].size(), 2u);
    EXPECT_EQ(board.body["mine"]["rank"], 4);
    EXPECT_EQ(board.body["mine"]["keys"], 4);
}

// hints and undo are reported exactly as the result sent them. Sending "aa" with both set shows
// both as true.
TEST_P(Leaderboards, HintsAndUndoAreShownAsThePlayersWord) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    const Reply reply = server().write("POST", "/api/v1/levels/" + level + "/results", Json{{"keys", "aa"}, {"hints", true}, {"undo", true}},
                                       player.token);
    ASSERT_EQ(reply.status, 201) << reply.text;
    const Json entry = server().get("/api/v1/levels/" + level + "/leaderboard").body["entries"][0];
    EXPECT_TRUE(entry["hints"].get<bool>());
    EXPECT_TRUE(entry["undo"].get<bool>());
}

TEST_P(Leaderboards, BadQueriesAndTokensAreRefused) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    // limit must be a number from 1 to 100: 0, 101 and text are each refused with 400.
    for (const char* query : {"?limit=0", "?limit=101", "?limit=x"})
        EXPECT_EQ(server().get("/api/v1/levels/" + level + "/leaderboard" + query).status, 400) << query;
    // A bad token is refused with 401 even though the board can be read without any token.
    EXPECT_EQ(server().get("/api/v1/levels/" + level + "/leaderboard", "forged-token").status, 401);
    EXPECT_EQ(server().get("/api/v1/levels/nosuch/leaderboard").status, 404);
}

class Daily : public GalleryTest {
protected:
    // Today's UTC date, floored to whole days and printed as zero-padded year-month-day, the form
    // the daily routes accept.
    static std::string today() {
        const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
        const std::chrono::year_month_day date(now);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));
        return text;
    }
};

// The server's daily level must equal dailyLevel for the same date: its base64url-decoded text,
// its par as the shortest win, and no author. A second GET must return the same id.
TEST_P(Daily, TheDaysLevelIsTheSitesByteForByte) {
    const std::string day = "2026-12-10";
    const Reply reply = server().get("/api/v1/daily/" + day);
    ASSERT_EQ(reply.status, 200) << reply.text;
    const auto date = std::get<DailyDate>(readDailyDate(day));
    const DailyLevel expected = std::get<DailyLevel>(dailyLevel(date));
    EXPECT_EQ(base64urlDecode(reply.body["level"].get<std::string>()), expected.text);
    EXPECT_EQ(reply.body["par"], expected.level.shortestWin);
    EXPECT_EQ(reply.body["date"], day);
    EXPECT_TRUE(reply.body["author"].is_null());
    EXPECT_EQ(server().get("/api/v1/daily/" + day).body["id"], reply.body["id"]);  // made once, kept
}

// The UTC date is always today somewhere, so its results are open. The analysis solver's keys for
// the day's maze must rank first, and the caller's leaderboard row must be theirs.
TEST_P(Daily, ResultsAreTakenWhileTheDayIsTodaySomewhere) {
    const Player player = server().newPlayer();
    const std::string day = today();
    const Reply level = server().get("/api/v1/daily/" + day);
    ASSERT_EQ(level.status, 200) << level.text;
    const auto daily = std::get<DailyLevel>(dailyLevel(std::get<DailyDate>(readDailyDate(day))));
    const std::string path = "/api/v1/daily/" + day + "/results";
    const Reply won = server().write("POST", path, Json{{"keys", solveLevel(daily.level.maze).keys}}, player.token);
    ASSERT_EQ(won.status, 201) << won.text;
    EXPECT_EQ(won.body["rank"], 1);
    const Reply board = server().get("/api/v1/daily/" + day + "/leaderboard", player.token);
    EXPECT_EQ(board.body["mine"]["player"], player.id);

    // A day long past and a day far ahead both take no results, answering 409.
    for (const char* closed : {"2001-01-01", "9999-12-31"}) {
        const Reply reply = server().write("POST", std::string("/api/v1/daily/") + closed + "/results", Json{{"keys", "f"}}, player.token);
        EXPECT_EQ(reply.status, 409) << closed << ": " << reply.text;
    }
    // An impossible day, a date before the accepted range, a word and an unpadded date are each
    // 400 on both the GET and the results POST.
    for (const char* notADate : {"2026-02-30", "1999-12-31", "today", "2026-1-1"}) {
        EXPECT_EQ(server().get(std::string("/api/v1/daily/") + notADate).status, 400) << notADate;
        EXPECT_EQ(server().write("POST", std::string("/api/v1/daily/") + notADate + "/results", Json{{"keys", "f"}}, player.token).status,
                  400)
            << notADate;
    }
}

// Each suite runs once per engine.
CORVEL_ON_BOTH_ENGINES(Results);
CORVEL_ON_BOTH_ENGINES(Leaderboards);
CORVEL_ON_BOTH_ENGINES(Daily);

}  // namespace
