// Votes, reports and the moderators' admin commands over the real server and its database.
#include <gtest/gtest.h>

#include "tests/server/gallery_fixture.h"
#include "tests/server/gallery_levels.h"

namespace {

// Tests in this suite are parameterized, so each runs once for every engine registered by the
// instantiation at the end of the file.
class Votes : public GalleryTest {};

// Each step is one player's PUT followed by the running tallies it must return: a repeated like
// changes nothing (1, 0), a second player adds one (2, 0), switching a like to a dislike moves one
// count across (1, 1), a vote of 0 withdraws the vote (1, 0), and the other player's switch leaves
// (0, 1).
TEST_P(Votes, OneVoteAPlayerChangeableAndCountedOnce) {
    const Player author = server().newPlayer(), voter = server().newPlayer(), other = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), author);
    const std::string path = "/api/v1/levels/" + level + "/vote";
    const struct {
        const Player* who;
        int vote;
        int likes, dislikes;
    } steps[] = {
        {&voter, 1, 1, 0}, {&voter, 1, 1, 0}, {&other, 1, 2, 0}, {&voter, -1, 1, 1}, {&voter, 0, 1, 0}, {&other, -1, 0, 1},
    };
    for (const auto& step : steps) {
        const Reply reply = server().write("PUT", path, Json{{"vote", step.vote}}, step.who->token);
        // ASSERT ends the test on a failed write, so the likes and dislikes of an error body are
        // never compared.
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.body["likes"], step.likes);
        EXPECT_EQ(reply.body["dislikes"], step.dislikes);
    }
    // The level's own GET must report the same final tally as the last PUT, so the count is read
    // back rather than only echoed by the vote call.
    EXPECT_EQ(server().get("/api/v1/levels/" + level).body["dislikes"], 1);
}

TEST_P(Votes, AVoteIsOneZeroOrMinusOneAndNothingElse) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    const std::string path = "/api/v1/levels/" + level + "/vote";
    // The bodies go out as literal text, so values such as 1.0, a number beyond 64 bits and 1e400
    // reach the server exactly as typed. Each of them, like a string, a boolean or a missing key,
    // must be refused with 400 rather than coerced to a vote.
    for (const char* body : {R"({"vote": 2})", R"({"vote": -2})", R"({"vote": 1.0})", R"({"vote": "1"})", R"({"vote": true})",
                                   R"({"vote": 18446744073709551615})", R"({"vote": 1e400})", R"({"vote": -99999999999999999999})", "{}"}) {
        // call takes raw headers, so the bearer token is set by hand here.
        const Reply reply = server().call("PUT", path, body, {{"Authorization", "Bearer " + player.token}});
        EXPECT_EQ(reply.status, 400) << body << ": " << reply.text;
    }
    // A well-formed vote on an unknown level is 404. Without a token, the next line's vote is 401.
    EXPECT_EQ(server().write("PUT", "/api/v1/levels/nosuch/vote", Json{{"vote", 1}}, player.token).status, 404);
    EXPECT_EQ(server().write("PUT", path, Json{{"vote", 1}}).status, 401);
}

// Adds a runner for the admin command on the server's database and a check for whether a level
// appears in its author's listing.
class Moderation : public GalleryTest {
protected:
    struct ToolOutput {
        // -1 remains when the process has not exited within the wait.
        int status = -1;
        std::string out, err;
    };
    // corvel-server admin on the server's own database, as a moderator runs it beside the server.
    ToolOutput admin(const std::vector<std::string>& words) {
        // The command line is the server binary, then admin with --db set to the running server's
        // database, then the caller's words. For example, {"ban", id} runs "admin --db <db> ban
        // <id>".
        std::vector<std::string> arguments{CORVEL_SERVER, "admin", "--db", server().database()};
        arguments.insert(arguments.end(), words.begin(), words.end());
        // Standard error goes to a file in the fixture's folder. It is read back once the process
        // has ended and then removed.
        const std::string errors = (folder.path() / "admin.err").string();
        ChildProcess process(arguments, errors);
        ToolOutput output;
        while (auto line = process.readLine(std::chrono::seconds(30))) output.out += *line + "\n";
        // Standard output is read line by line until it ends or 30 seconds pass with no line, and
        // then the exit is awaited for up to 30 more seconds.
        output.status = process.wait(std::chrono::seconds(30)).value_or(-1);
        std::ifstream in(errors);
        output.err.assign(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(errors);
        return output;
    }
    // Looks only at the author-filtered listing. A level missing from it counts as hidden from the
    // lists even if a direct GET still serves it.
    bool listed(const std::string& level, const Player& author) {
        const Reply reply = server().get("/api/v1/levels?author=" + author.id);
        for (const Json& entry : reply.body["levels"])
            if (entry["id"] == level) return true;
        return false;
    }
    TempFolder folder;
};

TEST_P(Moderation, ALevelReportedByThreePlayersLeavesTheListsUntilAModeratorLooks) {
    const Player author = server().newPlayer();
    const std::string text = freshCorridor();
    const std::string level = server().publishedId(text, author, "Rude title");
    const std::string path = "/api/v1/levels/" + level + "/reports";
    const Player first = server().newPlayer();
    EXPECT_EQ(server().write("POST", path, Json{{"reason", "  rude  "}}, first.token).status, 201);
    // A second report by the same player is accepted with 200 but does not add to the count.
    EXPECT_EQ(server().write("POST", path, Json{{"reason", "rude again"}}, first.token).status, 200);  // once a player
    EXPECT_TRUE(listed(level, author));
    // Each iteration creates a new player, so reports two and three come from different players,
    // and the third one takes the level out of the lists.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(server().write("POST", path, Json{{"reason", "rude " + std::to_string(i)}}, server().newPlayer().token).status, 201);
    EXPECT_FALSE(listed(level, author));
    EXPECT_EQ(server().get("/api/v1/levels/" + level).status, 200);  // a link to it still plays

    const ToolOutput reported = admin({"reported"});
    EXPECT_EQ(reported.status, 0) << reported.err;
    // The two spaces and the wording are the exact line format of the reported command.
    EXPECT_NE(reported.out.find(level + "  3 reports, out of the lists"), std::string::npos) << reported.out;
    EXPECT_NE(reported.out.find("    - rude\n"), std::string::npos) << reported.out;

    // unhide puts the level back in the lists. hide goes further: even a direct GET then gives
    // 404, and the author cannot republish the same text.
    EXPECT_EQ(admin({"unhide", level}).status, 0);
    EXPECT_TRUE(listed(level, author));
    EXPECT_EQ(admin({"hide", level}).status, 0);
    EXPECT_EQ(server().get("/api/v1/levels/" + level).status, 404);
    EXPECT_FALSE(listed(level, author));
    EXPECT_EQ(server().publish(text, author).status, 403);  // nor does publishing it again bring it back
    EXPECT_EQ(admin({"delete", level}).status, 0);
    // Deleting twice fails with exit status 1 and names the missing level on standard error.
    const ToolOutput missing = admin({"delete", level});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("there is no level " + level), std::string::npos) << missing.err;
}

TEST_P(Moderation, ReportsNeedAReasonAndAGalleryLevel) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    const std::string path = "/api/v1/levels/" + level + "/reports";
    // An empty reason, a reason of 501 characters, or a body keyed by anything but "reason" are
    // each refused with 400.
    EXPECT_EQ(server().write("POST", path, Json{{"reason", ""}}, player.token).status, 400);
    EXPECT_EQ(server().write("POST", path, Json{{"reason", std::string(501, 'r')}}, player.token).status, 400);
    EXPECT_EQ(server().write("POST", path, Json{{"why", "x"}}, player.token).status, 400);
    EXPECT_EQ(server().write("POST", "/api/v1/levels/nosuch/reports", Json{{"reason", "x"}}, player.token).status, 404);
    // Fetching the day first makes sure the daily level exists, so the 403 below refuses reports
    // on a daily level rather than reporting a missing one.
    ASSERT_EQ(server().get("/api/v1/daily/2026-12-11").status, 200);
    EXPECT_EQ(server().write("POST", "/api/v1/levels/daily-2026-12-11/reports", Json{{"reason", "x"}}, player.token).status, 403);
}

// Before the ban the player's result is accepted. After it, results and publishing give 403, the
// player's level leaves the lists, and their leaderboard entry disappears. Unbanning restores
// results, and banning an unknown id exits with 1.
TEST_P(Moderation, ABannedPlayerWritesNothingAndLeavesListsAndLeaderboards) {
    const Player banned = server().newPlayer("Spammer"), other = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), banned);
    ASSERT_EQ(server().result(level, "aa", banned).status, 201);
    ASSERT_EQ(admin({"ban", banned.id}).status, 0);
    EXPECT_EQ(server().result(level, "aa", banned).status, 403);
    EXPECT_EQ(server().publish(freshCorridor(), banned).status, 403);
    EXPECT_FALSE(listed(level, banned));
    EXPECT_TRUE(server().get("/api/v1/levels/" + level + "/leaderboard").body["entries"].empty());
    // The other player ranks first even though the banned player won earlier with the same keys,
    // so the banned entry is out of the ranking, not just out of view.
    ASSERT_EQ(server().result(level, "aa", other).body["rank"], 1);
    ASSERT_EQ(admin({"unban", banned.id}).status, 0);
    EXPECT_EQ(server().result(level, "aa", banned).status, 201);
    EXPECT_EQ(admin({"ban", "nosuchplayer"}).status, 1);
}

// Runs each suite once per engine.
CORVEL_ON_BOTH_ENGINES(Votes);
CORVEL_ON_BOTH_ENGINES(Moderation);

}  // namespace
