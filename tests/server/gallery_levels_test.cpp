// Players and levels over HTTP: making players, publishing (proven by the solver), showing, listing
// in pages, deleting.
#include <gtest/gtest.h>

#include "tests/server/gallery_fixture.h"
#include "tests/server/gallery_levels.h"
#include "tests/tool_runner.h"

namespace {

// Making and showing players on the shared server of each engine.
class Players : public GalleryTest {};

// Gives the text repeated times times, or an empty string when times is 0 or less.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct NameCase {
    const char* what;
    std::string body;
    int status;
    // For a refusal, name holds a fragment of the error sentence rather than a name.
    std::string name;  // the name kept, or a part of the error
};

TEST_P(Players, NamesAreTrimmedCountedInCodePointsAndControlFree) {
    const NameCase cases[] = {
        {"trimmed", R"({"name": "  Ada \u3000"})", 201, "Ada"},
        {"32 letters of two bytes each", R"({"name": ")" + repeated("\xC3\xA9", 32) + R"("})", 201, repeated("\xC3\xA9", 32)},
        {"33 letters", R"({"name": ")" + std::string(33, 'a') + R"("})", 400, "1 to 32 characters"},
        {"spaces only", R"({"name": "   "})", 400, "1 to 32 characters"},
        {"a control character", R"({"name": "A\u0007da"})", 400, "control character"},
        {"a C1 control", R"({"name": "A\u0085da"})", 400, "control character"},
        {"a line break", R"({"name": "A\nda"})", 400, "control character"},
        {"no name", R"({})", 400, "has no \"name\""},
        {"a number", R"({"name": 7})", 400, "must be a string"},
        {"not an object", R"(["Ada"])", 400, "JSON object"},
        {"not JSON", "name=Ada", 400, "not JSON"},
        {"not UTF-8", "{\"name\": \"A\xFF\"}", 400, "not JSON"},
    };
    for (const NameCase& c : cases) {
        const Reply reply = server().call("POST", "/api/v1/players", c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
        if (c.status == 201) {
            EXPECT_EQ(reply.body["name"], c.name) << c.what;
            // Every accepted name gets a token of 43 characters.
            EXPECT_EQ(reply.body["token"].get<std::string>().size(), 43u) << c.what;
        } else {
            EXPECT_NE(reply.error().find(c.name), std::string::npos) << c.what << ": " << reply.text;
        }
    }
}

// Publishing a level and winning it moves the player's published and wins counts to 1 and lifts
// their rating above 1500.
TEST_P(Players, APlayerShowsTheirRatingLevelsAndWins) {
    const Player player = server().newPlayer("Bea");
    const std::string level = server().publishedId(freshCorridor(), player);
    ASSERT_EQ(server().result(level, "aa", player).status, 201);
    const Reply shown = server().get("/api/v1/players/" + player.id);
    ASSERT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body["name"], "Bea");
    EXPECT_EQ(shown.body["published"], 1);
    EXPECT_EQ(shown.body["wins"], 1);
    EXPECT_GT(shown.body["rating"].get<double>(), 1500);
    // The public profile must never carry the token.
    EXPECT_FALSE(shown.body.contains("token"));
    EXPECT_EQ(server().get("/api/v1/players/nosuchplayer").status, 404);
}

class Publishing : public GalleryTest {};

// The published figures must equal what the solve and check tools print for the same text.
TEST_P(Publishing, AWinnableLevelGetsItsFiguresAndParEqualToSolve) {
    const Player player = server().newPlayer();
    const TempFolder folder;
    const struct {
        const char* what;
        std::string text;
        int width, height;
    } cases[] = {
        {"a pack level", packLevel("15-6x7.dat"), 6, 7},
        {"over the size measured: no traps, no depth", openBoardLevel(33), 33, 33},
    };
    for (const auto& c : cases) {
        const std::string file = (folder.path() / "level.dat").string();
        // The temporary stream is flushed and closed at the end of the statement, before the tools
        // read the file.
        std::ofstream(file, std::ios::binary) << c.text;
        const ToolResult solve = runTool({"solve", "--json", file});
        const ToolResult check = runTool({"check", "--json", file});
        ASSERT_EQ(solve.status, 0) << solve.err;
        ASSERT_EQ(check.status, 0) << check.err;
        const Json checked = Json::parse(check.out);
        const Reply published = server().publish(c.text, player, "  Figures  ");
        // Both texts are fixed rather than fresh, so the shared database may already hold them; a
        // repeat answers 200 with the stored level.
        ASSERT_TRUE(published.status == 201 || published.status == 200) << c.what << ": " << published.text;
        const Json& level = published.body;
        EXPECT_EQ(level["par"], Json::parse(solve.out)["length"]) << c.what;
        EXPECT_EQ(level["width"], c.width) << c.what;
        EXPECT_EQ(level["height"], c.height) << c.what;
        // Under check's names and with its values; null where check leaves a figure out.
        for (const char* figure : {"traps", "lookahead", "randomEscapes", "lockOuts", "lockOutTraps"})
            EXPECT_EQ(level.at(figure), checked.value(figure, Json(nullptr))) << c.what << ": " << figure;
        // Fetching by id must give exactly the JSON the publish answered.
        EXPECT_EQ(server().get("/api/v1/levels/" + level["id"].get<std::string>()).body, level) << c.what;
    }
}

// A second publish of the same board, by another player, gives back the first level with its title
// and author.
TEST_P(Publishing, TheSameLevelAgainGivesTheFirstOneWithTwoHundred) {
    const Player author = server().newPlayer("First"), other = server().newPlayer("Second");
    const std::string text = freshCorridor();
    const Reply first = server().publish(text, author, "Original");
    ASSERT_EQ(first.status, 201) << first.text;
    std::string crlf;
    // A copy with CRLF line endings, and one with a note after the cells, must count as the same
    // level as well.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& again : {text, crlf, text + "a note after the cells\n"}) {
        const Reply reply = server().publish(again, other, "Copy");
        EXPECT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["id"], first.body["id"]);
        EXPECT_EQ(reply.body["title"], "Original");
        EXPECT_EQ(reply.body["author"], author.id);
    }
}

struct RefusalCase {
    const char* what;
    Json body;
    int status;
    const char* error;  // a part of the sentence
};

// Faults in the level itself are 422 with the reader's or solver's sentence, and malformed fields
// are 400. The 4096 by 4096 case is refused from its header alone, and "==" padding is not taken
// as base64url.
TEST_P(Publishing, RefusedLevelsAndFieldsGetTheirSentence) {
    const Player player = server().newPlayer();
    const auto encoded = [](const std::string& text) { return base64urlEncode(text); };
    const RefusalCase cases[] = {
        {"cannot be won", {{"level", encoded("2 1\n0 0\n1 0\n5 5\n0\n0\n")}, {"title", "T"}}, 422, "the level cannot be won"},
        {"refused by the reader", {{"level", encoded("3 3\n9 9\n0 0\n3 1\n")}, {"title", "T"}}, 422, "level:2: the hero's start (9, 9)"},
        {"no header", {{"level", encoded("")}, {"title", "T"}}, 422, "level:1:"},
        {"wider than the editor's", {{"level", encoded("65 1\n0 0\n1 0\n65 0\n")}, {"title", "T"}}, 422, "larger than the gallery's 64 by 64"},
        {"huge board, unread", {{"level", encoded("4096 4096\n0 0\n1 1\n9 9\n")}, {"title", "T"}}, 422, "4096 by 4096"},
        {"not base64url", {{"level", "ab+/"}, {"title", "T"}}, 400, "base64url"},
        {"padded", {{"level", encoded("x") + "=="}, {"title", "T"}}, 400, "base64url"},
        {"no title", {{"level", encoded(freshCorridor())}}, 400, "\"title\""},
        {"title too long", {{"level", encoded(freshCorridor())}, {"title", std::string(61, 't')}}, 400, "1 to 60"},
        {"title a number", {{"level", encoded(freshCorridor())}, {"title", 5}}, 400, "must be a string"},
        {"level a number", {{"level", 5}, {"title", "T"}}, 400, "must be a string"},
    };
    for (const RefusalCase& c : cases) {
        const Reply reply = server().write("POST", "/api/v1/levels", c.body, player.token);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
        EXPECT_NE(reply.error().find(c.error), std::string::npos) << c.what << ": " << reply.text;
    }
}

// A missing token, an unknown one, and a non-Bearer scheme are all 401; the last must name the
// scheme it expects.
TEST_P(Publishing, WritesNeedAGoodToken) {
    const Json body{{"level", base64urlEncode(freshCorridor())}, {"title", "T"}};
    EXPECT_EQ(server().write("POST", "/api/v1/levels", body).status, 401);
    EXPECT_EQ(server().write("POST", "/api/v1/levels", body, "not-a-token").status, 401);
    const Reply wrongScheme = server().call("POST", "/api/v1/levels", body.dump(), {{"Authorization", "Basic abc"}});
    EXPECT_EQ(wrongScheme.status, 401);
    EXPECT_NE(wrongScheme.error().find("Bearer"), std::string::npos);
}

class Deleting : public GalleryTest {};

// The other player's win must go when the level is deleted, so their wins count drops back to 0. A
// second delete by the author finds nothing and gives 404.
TEST_P(Deleting, OnlyThePublisherDeletesAndTheLevelIsGoneWithItsResults) {
    const Player author = server().newPlayer(), other = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), author);
    ASSERT_EQ(server().result(level, "aa", other).status, 201);
    EXPECT_EQ(server().write("DELETE", "/api/v1/levels/" + level, Json::object(), other.token).status, 403);
    EXPECT_EQ(server().call("DELETE", "/api/v1/levels/" + level).status, 401);
    const Reply deleted = server().write("DELETE", "/api/v1/levels/" + level, Json::object(), author.token);
    EXPECT_EQ(deleted.status, 200) << deleted.text;
    EXPECT_EQ(server().get("/api/v1/levels/" + level).status, 404);
    EXPECT_EQ(server().get("/api/v1/levels/" + level + "/leaderboard").status, 404);
    EXPECT_EQ(server().get("/api/v1/players/" + other.id).body["wins"], 0);
    EXPECT_EQ(server().write("DELETE", "/api/v1/levels/" + level, Json::object(), author.token).status, 404);
}

// Four levels by a new author, with ids, texts and sides kept in publishing order.
class Listing : public GalleryTest {
protected:
    // Levels of a player of their own, so the lists of other tests never mix in.
    void SetUp() override {
        // A name with non-ASCII capitals, so author searches must fold case beyond ASCII.
        author = server().newPlayer("Ärger Ökonom");
        // The titles hold an accented capital, a '%' and a '_', so searches must fold case and
        // treat wildcard characters as text.
        const char* titles[] = {"ÉCLAIR au chocolat", "Tiny 50% maze", "Plain_one", "Another plain"};
        for (const char* title : titles) {
            texts.push_back(freshCorridor());
            const Reply published = server().publish(texts.back(), author, title);
            ids.push_back(published.body["id"]);
            sides.emplace_back(published.body["width"], published.body["height"]);
        }
    }
    // The list is limited to this fixture's author, and query is appended as it is, so it has to
    // begin with '&'.
    std::vector<std::string> listed(const std::string& query) {
        const Reply reply = server().get("/api/v1/levels?author=" + author.id + query);
        EXPECT_EQ(reply.status, 200) << query << ": " << reply.text;
        std::vector<std::string> found;
        for (const Json& level : reply.body["levels"]) found.push_back(level["id"]);
        return found;
    }
    Player author;
    std::vector<std::string> texts, ids;  // oldest first
    std::vector<std::pair<int, int>> sides;
};

TEST_P(Listing, SearchesDisregardCaseInTitlesAndAuthorNamesAlike) {
    const struct {
        const char* q;
        std::vector<std::size_t> found;  // indexes into ids
    } cases[] = {
        {"%C3%A9clair", {0}},        // "éclair" finds "ÉCLAIR" on both engines
        {"CHOCOLAT", {0}},
        {"50%25", {1}},              // "50%" is text, not a wildcard
        {"_", {2}},                  // so is "_"
        {"plain", {3, 2}},
        {"%C3%A4RGER", {3, 2, 1, 0}}, // "äRGER" finds the author "Ärger"
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (std::size_t i : c.found) expected.push_back(ids[i]);
        std::vector<std::string> found = listed(std::string("&q=") + c.q);
        // Both lists are sorted because these searches do not test order.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.q;
    }
}

TEST_P(Listing, PagesCoverEveryLevelOnceInEachOrder) {
    for (const char* sort : {"new", "plays", "likes", "rating"}) {
        std::vector<std::string> seen;
        std::string cursor;
        // Pages of 3 cover the 4 levels in two pages, and the cap of 10 pages ends a cursor chain
        // that never stops.
        for (int page = 0; page < 10; ++page) {
            const Reply reply = server().get("/api/v1/levels?author=" + author.id + "&limit=3&sort=" + sort + cursor);
            ASSERT_EQ(reply.status, 200) << reply.text;
            for (const Json& level : reply.body["levels"]) seen.push_back(level["id"]);
            if (reply.body["next"].is_null()) break;
            cursor = "&cursor=" + reply.body["next"].get<std::string>();
        }
        // Sorting and comparing catches both a missed level and one seen twice, because a repeat
        // makes the list longer.
        std::vector<std::string> sorted = seen, all = ids;
        std::sort(sorted.begin(), sorted.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(sorted, all) << sort;
    }
    // Newest first; levels of the same millisecond by id.
    const Json levels = server().get("/api/v1/levels?author=" + author.id).body["levels"];
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const auto before = std::pair(levels[i - 1]["published"].get<std::string>(), levels[i - 1]["id"].get<std::string>());
        const auto after = std::pair(levels[i]["published"].get<std::string>(), levels[i]["id"].get<std::string>());
        // Pairs compare by published time first and then by id, and the order must be strictly
        // falling.
        EXPECT_GT(before, after);
    }
}

TEST_P(Listing, SidesBoundWidthAndHeight) {
    // min_element orders the pairs by width first, and .first is that width.
    const int narrowest = std::min_element(sides.begin(), sides.end())->first;
    // Corridor widths are 4 or more, so {3, 3} and {1, 2} must find no level.
    const std::pair<int, int> bounds[] = {{1, 64}, {2, 64}, {1, narrowest}, {narrowest, 64}, {3, 3}, {1, 2}};
    for (const auto& [least, most] : bounds) {
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto [width, height] = sides[i];
            if (width >= least && height >= least && width <= most && height <= most) expected.push_back(ids[i]);
        }
        std::vector<std::string> found = listed("&min_side=" + std::to_string(least) + "&max_side=" + std::to_string(most));
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << least << " to " << most;
    }
}

// With limit=1 out of four levels there must be a next cursor.
TEST_P(Listing, ListedLevelsCarryEveryField) {
    const Reply reply = server().get("/api/v1/levels?author=" + author.id + "&limit=1");
    ASSERT_EQ(reply.body["levels"].size(), 1u);
    const Json& level = reply.body["levels"][0];
    for (const char* field : {"id", "title", "author", "authorName", "width", "height", "par", "traps", "plays", "wins", "likes",
                              "dislikes", "rating", "published", "level"})
        EXPECT_TRUE(level.contains(field)) << field;
    EXPECT_EQ(level["authorName"], "Ärger Ökonom");
    const auto index = std::find(ids.begin(), ids.end(), level["id"]) - ids.begin();
    // at() throws if the listed id is not one of the fixture's, and the decoded text must match
    // what was published.
    EXPECT_EQ(base64urlDecode(level["level"].get<std::string>()), texts.at(static_cast<std::size_t>(index)));
    EXPECT_TRUE(level["published"].get<std::string>().ends_with("Z"));
    EXPECT_FALSE(reply.body["next"].is_null());
}

TEST_P(Listing, QueriesOutsideWhatTheyTakeAreRefused) {
    // Limits outside 1 to 100, sides outside 1 to 64, an unknown sort, a repeated sort, cursors
    // the server did not issue, bad percent-encoding, and a control character in q are all
    // refused.
    for (const char* query : {"?sort=best", "?limit=0", "?limit=101", "?limit=ten", "?min_side=0", "?max_side=65",
                              "?cursor=bm9wZQ", "?cursor=%%%", "?sort=new&sort=plays", "?author=%22%3B", "?q=%07"}) {
        const Reply reply = server().get(std::string("/api/v1/levels") + query);
        EXPECT_EQ(reply.status, 400) << query << ": " << reply.text;
        EXPECT_FALSE(reply.error().empty()) << query;
    }
    // The refusal of a sort lists the sorts that are accepted.
    EXPECT_NE(server().get("/api/v1/levels?sort=best").error().find("new, plays, likes, rating"), std::string::npos);
}

// Each suite is run once on SQLite and once on PostgreSQL.
CORVEL_ON_BOTH_ENGINES(Players);
CORVEL_ON_BOTH_ENGINES(Publishing);
CORVEL_ON_BOTH_ENGINES(Deleting);
CORVEL_ON_BOTH_ENGINES(Listing);

}  // namespace
