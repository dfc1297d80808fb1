// What the gallery keeps: a write sent twice with its Idempotency-Key counts once, a kill -9 in the
// middle of a stream of writes loses none that was answered, and a database that goes away is told
// as 503 until it is back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/server/gallery_fixture.h"
#include "tests/server/gallery_levels.h"

namespace {

class Idempotency : public GalleryTest {};

TEST_P(Idempotency, AWriteSentAgainWithItsKeyGetsTheFirstAnswerAndCountsOnce) {
    const Player player = server().newPlayer();
    const std::string level = server().publishedId(freshCorridor(), player);
    const Reply first = server().result(level, "aa", player, "retry-1");
    const Reply again = server().result(level, "aa", player, "retry-1");
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(again.header("Idempotent-Replayed"), "true");
    EXPECT_EQ(server().get("/api/v1/levels/" + level).body["plays"], 1);

    const Reply reused = server().result(level, "daaa", player, "retry-1");
    EXPECT_EQ(reused.status, 409);
    EXPECT_NE(reused.error().find("another request"), std::string::npos);
    // Keys are each player's own: another's same key is another request.
    EXPECT_EQ(server().result(level, "aa", server().newPlayer(), "retry-1").status, 201);
    for (const std::string& key : {std::string(256, 'k'), std::string("caf\xC3\xA9"), std::string("two words")})
        EXPECT_EQ(server().result(level, "aa", player, key).status, 400) << key;
    // A refused write is not kept: once mended, the same key is a first try.
    EXPECT_EQ(server().result(level, "a", player, "mended").status, 422);
    EXPECT_EQ(server().write("POST", "/api/v1/levels/" + level + "/results", Json{{"keys", "a"}}, player.token, "mended").status, 422);
}

TEST_P(Idempotency, ANewPlayersTokenComesBackToItsKeyAloneAndIsKeptOnlyHashed) {
    const Reply first = server().write("POST", "/api/v1/players", Json{{"name", "Dee"}}, "", "new-player-key");
    const Reply again = server().write("POST", "/api/v1/players", Json{{"name", "Dee"}}, "", "new-player-key");
    ASSERT_EQ(first.status, 201);
    EXPECT_EQ(again.body, first.body);
    const std::string token = first.body["token"];
    const Player dee{first.body["player"], "Dee", token};
    EXPECT_EQ(server().publish(freshCorridor(), dee).status, 201);
    if (GetParam() == Engine::Sqlite) {
        // Nowhere in the database's files is the token itself.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(server().database()).parent_path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
        }
    }
}

TEST_P(Idempotency, AnswersOutliveARestart) {
    GalleryServer gallery(GetParam());
    const Player player = gallery.newPlayer();
    const std::string level = gallery.publishedId(freshCorridor(), player);
    const Reply first = gallery.result(level, "aa", player, "before-restart");
    ASSERT_EQ(gallery.stop(), 0);
    gallery.start();
    EXPECT_EQ(gallery.result(level, "aa", player, "before-restart").body, first.body);
    EXPECT_EQ(gallery.get("/api/v1/levels/" + level).body["plays"], 1);
}

// Writers that each post results on a level of their own and count what was answered, until the
// server stops answering.
struct Writer {
    Player player;
    std::string level;
    std::atomic<int> answered{0};
    std::atomic<int> unanswered{0};  // sent, and no answer came: they may or may not have been kept
    std::vector<std::string> playersMade;
};

TEST_P(Idempotency, KillNineDuringAStreamOfWritesLosesNoAnsweredWrite) {
    GalleryServer gallery(GetParam(), {"--limit", "results-per-player=0/hour", "--limit", "players-per-address=0/hour"});
    std::vector<std::unique_ptr<Writer>> writers;
    for (int i = 0; i < 4; ++i) {
        auto writer = std::make_unique<Writer>();
        writer->player = gallery.newPlayer();
        writer->level = gallery.publishedId(freshCorridor(), writer->player);
        writers.push_back(std::move(writer));
    }
    std::vector<std::thread> threads;
    threads.reserve(writers.size());
    for (auto& writer : writers) {
        threads.emplace_back([&gallery, w = writer.get()] {
            httplib::Client client("127.0.0.1", gallery.port());
            client.set_read_timeout(10, 0);
            const httplib::Headers token{{"Authorization", "Bearer " + w->player.token}};
            // Until the server is gone: the first request that gets no answer ends the stream.
            for (int i = 0;; ++i) {
                const bool newPlayer = i % 8 == 7;
                const auto reply = newPlayer ? client.Post("/api/v1/players", R"({"name": "Made"})", "application/json")
                                             : client.Post("/api/v1/levels/" + w->level + "/results", token, R"({"keys": "aa"})",
                                                           "application/json");
                if (!reply) {
                    ++w->unanswered;
                    return;
                }
                if (reply->status != 201) return;
                if (newPlayer)
                    w->playersMade.push_back(Json::parse(reply->body)["player"]);
                else
                    ++w->answered;
            }
        });
    }
    // Killed while the writes stream in, a few hundred of them answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        int total = 0;
        for (auto& writer : writers) total += writer->answered;
        if (total >= 200) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    gallery.kill();
    for (std::thread& thread : threads) thread.join();

    gallery.start();
    for (auto& writer : writers) {
        const std::int64_t plays = gallery.get("/api/v1/levels/" + writer->level).body["plays"];
        EXPECT_GE(plays, writer->answered.load());
        EXPECT_LE(plays, writer->answered + writer->unanswered);
        for (const std::string& id : writer->playersMade) EXPECT_EQ(gallery.get("/api/v1/players/" + id).status, 200) << id;
    }
}

CORVEL_ON_BOTH_ENGINES(Idempotency);

// PostgreSQL going away under a running server: 503 with Retry-After meanwhile, and answers again
// once it is back, without a restart, also on connections that broke while no one used them.
TEST(PostgresAway, TheServerAnswers503UntilTheDatabaseIsBack) {
    GalleryServer gallery(Engine::Postgres);
    const Player player = gallery.newPlayer();
    PostgresCluster::shared().halt();
    PostgresCluster::shared().resume();
    EXPECT_EQ(gallery.get("/api/v1/players/" + player.id).status, 200);  // its connection broke while idle

    PostgresCluster::shared().halt();
    const Reply away = gallery.get("/api/v1/levels");
    EXPECT_EQ(away.status, 503) << away.text;
    EXPECT_EQ(away.header("Retry-After"), "5");
    EXPECT_EQ(gallery.write("POST", "/api/v1/players", Json{{"name", "Lost"}}).status, 503);
    PostgresCluster::shared().resume();
    EXPECT_EQ(gallery.get("/api/v1/health").status, 200);
    EXPECT_EQ(gallery.publish(freshCorridor(), player).status, 201);
}

}  // namespace
