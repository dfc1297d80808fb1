// Two gallery servers on one PostgreSQL database, as behind a proxy: they migrate a fresh database once
// when started together, a retry that reaches the other server gets the first answer, and ratings of
// one level updated from both at once lose no game.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "server/api/answers.h"
#include "server/rating/glicko2.h"
#include "server/storage/schema.h"
#include "tests/server/gallery_levels.h"
#include "tests/server/gallery_server.h"

namespace {

// Writes that a busy database answers 503 are sent again with their key, as a client would, this often.
constexpr int kRetries = 20;

class TwoServers : public testing::Test {
protected:
    // Both started at once on a database no server has seen, each limit off: every client here is
    // 127.0.0.1.
    void SetUp() override {
        const std::string database = PostgresCluster::shared().freshDatabase();
        std::vector<std::string> options;
        for (const char* limit : {"players-per-address", "results-per-address", "results-per-player"})
            options.insert(options.end(), {"--limit", std::string(limit) + "=0/hour"});
        std::unique_ptr<GalleryServer> made[2];
        std::thread starts[2];
        for (int i = 0; i < 2; ++i)
            starts[i] = std::thread([&, i] {
                try {
                    made[i] = std::make_unique<GalleryServer>(database, options);
                } catch (const std::exception& error) {
                    ADD_FAILURE() << error.what();
                }
            });
        for (std::thread& start : starts) start.join();
        ASSERT_TRUE(made[0] && made[1]);
        a = std::move(made[0]);
        b = std::move(made[1]);
        address = database;
    }
    GalleryServer& either(int i) { return i % 2 ? *b : *a; }

    std::unique_ptr<GalleryServer> a, b;
    std::string address;
};

TEST_F(TwoServers, StartedTogetherOnAFreshDatabaseTheyMigrateItOnce) {
    pqxx::connection connection(address);
    pqxx::nontransaction query(connection);
    const pqxx::result versions = query.exec("SELECT version FROM schema_migrations ORDER BY version");
    ASSERT_EQ(versions.size(), migrations().size());
    for (std::size_t i = 0; i < versions.size(); ++i) EXPECT_EQ(versions[i][0].as<std::int64_t>(), migrations()[i].version);
}

TEST_F(TwoServers, ARetryThatReachesTheOtherServerGetsTheFirstAnswer) {
    const Player player = a->newPlayer();
    const std::string level = a->publishedId(freshCorridor(), player);
    const Reply first = a->result(level, "aa", player, "moved-on");
    ASSERT_EQ(first.status, 201) << first.text;
    const Reply retried = b->result(level, "aa", player, "moved-on");
    EXPECT_EQ(retried.status, 201);
    EXPECT_EQ(retried.body, first.body);
    EXPECT_EQ(retried.header("Idempotent-Replayed"), "true");

    // The same key sent to both at the same moment, round after round: one of them writes, the
    // other answers what it wrote.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const std::string key = "both-" + std::to_string(round);
        Reply answers[2];
        std::thread senders[2];
        for (int i = 0; i < 2; ++i)
            senders[i] = std::thread([&, i] {
                for (int attempt = 0; attempt < kRetries; ++attempt) {
                    answers[i] = either(i).result(level, "aa", player, key);
                    if (answers[i].status != 503) return;
                }
            });
        for (std::thread& sender : senders) sender.join();
        EXPECT_EQ(answers[0].status, 201) << round << ": " << answers[0].text;
        EXPECT_EQ(answers[1].status, 201) << round << ": " << answers[1].text;
        EXPECT_EQ(answers[0].body, answers[1].body) << round;
    }
    EXPECT_EQ(b->get("/api/v1/levels/" + level).body["plays"], 1 + kRounds);
}

TEST_F(TwoServers, RatingsOfOneLevelUpdatedFromBothAtOnceLoseNoGame) {
    constexpr int kPlayers = 40;
    const Player author = a->newPlayer();
    const std::string level = a->publishedId(freshCorridor(), author);
    std::vector<Player> players;
    for (int i = 0; i < kPlayers; ++i) players.push_back(either(i).newPlayer());

    // Every player's first result, a win, from 8 clients at once, half of them on each server.
    std::vector<Reply> answers(kPlayers);
    std::atomic<int> next{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            for (int i = next++; i < kPlayers; i = next++)
                for (int attempt = 0; attempt < kRetries; ++attempt) {
                    answers[static_cast<std::size_t>(i)] = either(c).result(level, "aa", players[static_cast<std::size_t>(i)], "first");
                    if (answers[static_cast<std::size_t>(i)].status != 503) break;
                }
        });
    for (std::thread& client : clients) client.join();

    // Whatever order the games were committed in, the level met kPlayers fresh players one after
    // another: its ratings are the kPlayers steps of that chain, each answered once, none overwritten.
    std::vector<double> chain;
    std::vector<double> playersAfter;
    Rating rating = kStartingRating;
    for (int i = 0; i < kPlayers; ++i) {
        const RatedPair rated = ratedAttempt(kStartingRating, rating, true);
        rating = rated.level;
        chain.push_back(shownRating(rated.level));
        playersAfter.push_back(shownRating(rated.player));
    }
    std::vector<double> answered;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ASSERT_EQ(answers[i].status, 201) << answers[i].text;
        EXPECT_TRUE(answers[i].body["rated"].get<bool>());
        const double levelRating = answers[i].body["levelRating"];
        answered.push_back(levelRating);
        // The player's rating is the one of the same step.
        const auto step = std::find(chain.begin(), chain.end(), levelRating);
        ASSERT_NE(step, chain.end()) << levelRating;
        EXPECT_EQ(answers[i].body["playerRating"].get<double>(), playersAfter[static_cast<std::size_t>(step - chain.begin())]);
    }
    std::sort(answered.begin(), answered.end(), std::greater<>());
    EXPECT_EQ(answered, chain);
    const Reply shown = b->get("/api/v1/levels/" + level);
    EXPECT_EQ(shown.body["plays"], kPlayers);
    EXPECT_EQ(shown.body["rating"].get<double>(), chain.back());
}

}  // namespace
