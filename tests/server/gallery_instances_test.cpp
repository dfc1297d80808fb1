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
public:
    GalleryServer& either(int i) { return i % 2 ? *b : *a; }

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

// One rated game for each of `games`, a win, from 8 clients at once, half of them on each server;
// the answers in the same order.
std::vector<Reply> firstWinsAtOnce(TwoServers& servers, const std::vector<std::pair<std::string, Player>>& games) {
    std::vector<Reply> answers(games.size());
    std::atomic<std::size_t> next{0};
    constexpr int kClients = 8;
    std::vector<std::thread> clients;
    clients.reserve(kClients);
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (std::size_t i = next++; i < games.size(); i = next++)
                for (int attempt = 0; attempt < kRetries; ++attempt) {
                    answers[i] = servers.either(c).result(games[i].first, "aa", games[i].second, "first-" + games[i].first);
                    if (answers[i].status != 503) break;
                }
        });
    for (std::thread& client : clients) client.join();
    return answers;
}

// Whatever order the games were committed in, one side met kGames fresh opponents one after another:
// its ratings, as answered under `side`, are the steps of that chain, each answered once, none
// overwritten; and the opponent's rating answered beside each is the one of the same step.
void expectOneChain(const std::vector<Reply>& answers, const char* side, const char* opponent, bool sideIsPlayer) {
    std::vector<double> chain, opponentsAfter;
    Rating rating = kStartingRating;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const RatedPair rated = sideIsPlayer ? ratedAttempt(rating, kStartingRating, true) : ratedAttempt(kStartingRating, rating, true);
        rating = sideIsPlayer ? rated.player : rated.level;
        chain.push_back(shownRating(rating));
        opponentsAfter.push_back(shownRating(sideIsPlayer ? rated.level : rated.player));
    }
    std::vector<double> answered;
    for (const Reply& answer : answers) {
        ASSERT_EQ(answer.status, 201) << answer.text;
        EXPECT_TRUE(answer.body["rated"].get<bool>());
        answered.push_back(answer.body[side]);
        const auto step = std::find(chain.begin(), chain.end(), answered.back());
        ASSERT_NE(step, chain.end()) << answered.back();
        EXPECT_EQ(answer.body[opponent].get<double>(), opponentsAfter[static_cast<std::size_t>(step - chain.begin())]);
    }
    std::sort(answered.begin(), answered.end(), std::greater<>());
    if (sideIsPlayer) std::reverse(answered.begin(), answered.end());  // a winner's rating only rises
    EXPECT_EQ(answered, chain);
}

constexpr int kGames = 40;

TEST_F(TwoServers, RatingsOfOneLevelUpdatedFromBothAtOnceLoseNoGame) {
    const std::string level = a->publishedId(freshCorridor(), a->newPlayer());
    std::vector<std::pair<std::string, Player>> games;
    games.reserve(kGames);
    for (int i = 0; i < kGames; ++i) games.emplace_back(level, either(i).newPlayer());
    expectOneChain(firstWinsAtOnce(*this, games), "levelRating", "playerRating", false);
    const Reply shown = b->get("/api/v1/levels/" + level);
    EXPECT_EQ(shown.body["plays"], kGames);
}

TEST_F(TwoServers, OnePlayersRatingUpdatedFromBothAtOnceOnManyLevelsLosesNoGame) {
    const Player author = a->newPlayer(), player = b->newPlayer();
    std::vector<std::pair<std::string, Player>> games;
    games.reserve(kGames);
    for (int i = 0; i < kGames; ++i) games.emplace_back(either(i).publishedId(freshCorridor(), author), player);
    expectOneChain(firstWinsAtOnce(*this, games), "playerRating", "levelRating", true);
}

}  // namespace
