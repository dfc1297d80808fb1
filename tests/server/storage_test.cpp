// The storage on both engines: migrations applied once, also by servers starting together, a newer
// schema refused, transactions all or nothing, and concurrent writes of one row losing none.
#include <gtest/gtest.h>

#include <pqxx/pqxx>
#include <thread>

#include "server/gallery/levels_table.h"
#include "server/gallery/players_table.h"
#include "server/storage/database.h"
#include "server/storage/schema.h"
#include "tests/server/gallery_levels.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/test_engines.h"
#include "tests/temp_folder.h"

namespace {

const Statement kPlays{"test-plays", "SELECT plays FROM levels WHERE id = $1"};
const Statement kSetPlays{"test-set-plays", "UPDATE levels SET plays = $2 WHERE id = $1"};
const Statement kVersions{"test-versions", "SELECT COUNT(*) FROM schema_migrations"};
const Statement kFutureVersion{"test-future", "INSERT INTO schema_migrations (version, applied) VALUES (999, 0)"};

class Storage : public testing::TestWithParam<Engine> {
protected:
    // A database no test has touched: a new file, or a new database in the cluster.
    std::string freshDatabase() {
        static int made = 0;
        if (GetParam() == Engine::Sqlite) return (folder.path() / ("fresh" + std::to_string(made++) + ".sqlite")).string();
        const std::string admin = PostgresCluster::shared().address();
        const std::string name = "fresh_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
        pqxx::connection connection(admin);
        pqxx::nontransaction(connection).exec("CREATE DATABASE " + name);
        std::string address = admin;
        address.replace(address.find("/postgres?"), std::string("/postgres?").size(), "/" + name + "?");
        return address;
    }
    std::string levelIn(Database& database) {
        LevelRecord level;
        level.id = "lvl" + std::to_string(counter++);
        level.text = freshCorridor();
        level.title = "T";
        level.published = 1;
        database.write([&](Transaction& t) {
            insertPlayer(t, {"p" + level.id, "P"}, "hash" + level.id, 1);
            level.author = "p" + level.id;
            insertLevel(t, level, level.id);
        });
        return level.id;
    }
    TempFolder folder;
    static inline int counter = 0;
};

TEST_P(Storage, MigrationsApplyOnceEvenWhenServersStartTogether) {
    const std::string where = freshDatabase();
    std::vector<std::thread> starts;
    starts.reserve(4);
    std::atomic<int> failures{0};
    for (int i = 0; i < 4; ++i)
        starts.emplace_back([&] {
            try {
                openDatabase(where, 1);
            } catch (const std::exception&) {
                ++failures;
            }
        });
    for (std::thread& start : starts) start.join();
    EXPECT_EQ(failures, 0);
    const auto database = openDatabase(where, 1);
    EXPECT_EQ(schemaVersion(*database), migrations().back().version);
    database->read([&](Transaction& t) {
        EXPECT_EQ(t.first(kVersions)->integer(0), static_cast<std::int64_t>(migrations().size()));
    });
    const std::string id = levelIn(*database);
    openDatabase(where, 1)->read([&](Transaction& t) { EXPECT_TRUE(levelById(t, id)); });
}

TEST_P(Storage, ASchemaNewerThanTheServerIsRefused) {
    const std::string where = freshDatabase();
    openDatabase(where, 1)->write([](Transaction& t) { t.run(kFutureVersion); });
    try {
        openDatabase(where, 1);
        ADD_FAILURE() << "a newer schema was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("version 999, newer than this server's"), std::string::npos) << error.what();
    }
}

TEST_P(Storage, AWriteIsAllOrNothing) {
    const std::string where = freshDatabase();
    const auto database = openDatabase(where, 2);
    const std::string id = levelIn(*database);
    EXPECT_THROW(database->write([&](Transaction& t) {
        t.run(kSetPlays, {id, std::int64_t{7}});
        throw std::runtime_error("changed my mind");
    }),
                 std::runtime_error);
    EXPECT_THROW(database->write([&](Transaction& t) {
        t.run(kSetPlays, {id, std::int64_t{8}});
        insertPlayer(t, {"p" + id, "Twice"}, "another hash", 1);  // the same id again
    }),
                 ConstraintViolation);
    database->read([&](Transaction& t) { EXPECT_EQ(t.first(kPlays, {id})->integer(0), 0); });
}

TEST_P(Storage, ConcurrentReadModifyWritesOfOneRowLoseNone) {
    const auto database = openDatabase(freshDatabase(), 4);
    const std::string id = levelIn(*database);
    std::vector<std::thread> writers;
    writers.reserve(4);
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < 25; ++i)
                database->write([&](Transaction& t) {
                    const std::int64_t plays = t.first(kPlays, {id})->integer(0);
                    std::this_thread::yield();
                    t.run(kSetPlays, {id, plays + 1});
                });
        });
    for (std::thread& writer : writers) writer.join();
    database->read([&](Transaction& t) { EXPECT_EQ(t.first(kPlays, {id})->integer(0), 100); });
}

TEST_P(Storage, RatingsAndTextKeepEveryBitAndByte) {
    const auto database = openDatabase(freshDatabase(), 1);
    const Rating rating{1523.4567890123457, 87.65432109876543, 0.059991234567};
    const std::string name = "\xC3\x84rger \xE2\x9C\x93 '\" ; --";
    database->write([&](Transaction& t) {
        insertPlayer(t, {"exact", name, rating}, "h", 1);
    });
    database->read([&](Transaction& t) {
        const auto player = playerById(t, "exact");
        ASSERT_TRUE(player);
        EXPECT_EQ(player->name, name);
        EXPECT_EQ(player->rating.rating, rating.rating);
        EXPECT_EQ(player->rating.deviation, rating.deviation);
        EXPECT_EQ(player->rating.volatility, rating.volatility);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, Storage, testing::Values(Engine::Sqlite, Engine::Postgres), engineTestName);

}  // namespace
