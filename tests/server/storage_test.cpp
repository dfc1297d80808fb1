// The storage on both engines: migrations applied once, also by servers starting together, to a
// database with data keeping every row, a newer schema refused, transactions all or nothing, and
// concurrent writes of one row losing none.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "analysis/level_json.h"
#include "server/gallery/levels_table.h"
#include "server/gallery/players_table.h"
#include "server/storage/database.h"
#include "server/storage/postgres_database.h"
#include "server/storage/schema.h"
#include "server/storage/sqlite_database.h"
#include "tests/server/gallery_levels.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/test_engines.h"
#include "tests/temp_folder.h"

namespace {

// Placeholders are numbered from 1 in the order of the values passed to run or first: $1 is the
// level id.
const Statement kPlays{"test-plays", "SELECT plays FROM levels WHERE id = $1"};
const Statement kSetPlays{"test-set-plays", "UPDATE levels SET plays = $2 WHERE id = $1"};
const Statement kVersions{"test-versions", "SELECT COUNT(*) FROM schema_migrations"};
// Records a schema version far past any migration, for the refusal test to find.
const Statement kFutureVersion{"test-future", "INSERT INTO schema_migrations (version, applied) VALUES (999, 0)"};

// Each test runs once per Engine, as listed where the suite is instantiated at the end.
class Storage : public testing::TestWithParam<Engine> {
protected:
    // A database no test has touched: a new file, or a new database in the cluster.
    std::string freshDatabase() {
        // Static, so no two SQLite files made in one run share a name; each lives in the fixture's
        // own TempFolder.
        static int made = 0;
        if (GetParam() == Engine::Sqlite) return (folder.path() / ("fresh" + std::to_string(made++) + ".sqlite")).string();
        return PostgresCluster::shared().freshDatabase();
    }
    // Inserts a player and a published level in one write and returns the level's id; the static
    // counter keeps ids apart across all tests of the run.
    std::string levelIn(Database& database) {
        LevelRecord level;
        level.id = "lvl" + std::to_string(counter++);
        level.text = freshCorridor();
        level.title = "T";
        level.published = 1;
        database.write([&](Transaction& t) {
            // The player's id is "p" plus the level's id, and the level's author is set to it, so
            // each level gets its own author.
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
    // Atomic because the four opening threads may fail at once.
    std::atomic<int> failures{0};
    // Four opens race on a database nobody has migrated yet, as several servers starting together
    // would; none may fail.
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
    // The schema ends at the last migration's version after the racing opens.
    EXPECT_EQ(schemaVersion(*database), migrations().back().version);
    database->read([&](Transaction& t) {
        // One row per migration: a count above migrations().size() would mean a racing start
        // applied one twice.
        EXPECT_EQ(t.first(kVersions)->integer(0), static_cast<std::int64_t>(migrations().size()));
    });
    // A level written and then read through a second open shows that the racing starts left a
    // working database.
    const std::string id = levelIn(*database);
    openDatabase(where, 1)->read([&](Transaction& t) { EXPECT_TRUE(levelById(t, id)); });
}

// The tables as the schema's first version made them, each with the rows of a gallery that has been
// played: what a database released before any later migration holds.
struct FirstVersionTable {
    const char* name;
    std::vector<const char*> columns;
    int rows;
    std::function<std::vector<SqlValue>(int)> row;
};

// Every value is derived from the row index, so the same rows can be rebuilt and compared. For
// example, results row 4 gets id "r4", level "l4" (4 % 20), player "p4", outcome "escaped" (4 % 3
// is 1), turns 6, hints 0, undo 0, rated 1 and finished 5004.
std::vector<FirstVersionTable> firstVersionTables() {
    using V = std::vector<SqlValue>;
    const auto id = [](const char* kind, int i) { return SqlValue(kind + std::to_string(i)); };
    const auto n = [](int i) { return SqlValue(std::int64_t{i}); };
    // The depth column's value before any measurement: each figure null.
    const std::string unmeasured = R"({"lookahead":null,"randomEscapes":null,"lockOuts":null,"lockOutTurns":null})";
    return {
        {"players", {"id", "name", "name_folded", "token_hash", "rating", "deviation", "volatility", "banned", "created"}, 100,
         [=](int i) { return V{id("p", i), "Name " + std::to_string(i), "name " + std::to_string(i), id("hash", i), 1400.25 + i, 80.5, 0.06, n(i % 10 == 0), n(1000 + i)}; }},
        {"levels", {"id", "daily", "level_key", "level_text", "title", "title_folded", "author", "width", "height", "par", "traps",
                    "depth", "plays", "wins", "likes", "dislikes", "rating", "deviation", "volatility", "published", "hidden",
                    "open_reports", "last_finished"}, 20,
         [=](int i) {
             // Level 19 is the daily one and has a null author; odd levels have null traps and
             // level 3 is hidden, so nulls and flags both travel through the migration.
             return V{id("l", i), n(i == 19), id("key", i), corridorLevel(i), "Title " + std::to_string(i), "title " + std::to_string(i),
                      i == 19 ? SqlValue(nullptr) : id("p", i), n(4 + i), n(1), n(2), i % 2 ? SqlValue(nullptr) : n(1), unmeasured,
                      n(50), n(30), n(i), n(1), 1500.0 - i, 200.0, 0.06, n(2000 + i), n(i == 3), n(i % 4), n(9000 + i)};
         }},
        {"results", {"id", "level_id", "player_id", "outcome", "turns", "hints", "undo", "rated", "finished"}, 1000,
         [=](int i) { return V{id("r", i), id("l", i % 20), id("p", i % 100), i % 3 ? "escaped" : "caught", n(2 + i % 5), n(i % 2), n(i % 3 == 0), n(i < 100), n(5000 + i)}; }},
        {"best_wins", {"level_id", "player_id", "turns", "finished", "hints", "undo"}, 100,
         [=](int i) { return V{id("l", i % 20), id("p", i), n(2 + i % 3), n(6000 + i), n(0), n(i % 2)}; }},
        {"votes", {"level_id", "player_id", "vote"}, 100, [=](int i) { return V{id("l", i % 20), id("p", i), n(i % 3 - 1)}; }},
        {"reports", {"level_id", "player_id", "reason", "reported"}, 30,
         [=](int i) { return V{id("l", i % 20), id("p", i), "reason " + std::to_string(i), n(7000 + i)}; }},
        {"idempotency", {"scope", "key_hash", "request_hash", "status", "body", "sealed", "created"}, 50,
         [=](int i) { return V{id("p", i), id("kh", i), id("rh", i), n(201), R"({"outcome":"escaped"})", i % 2 ? SqlValue(nullptr) : id("sealed", i), n(8000 + i)}; }},
    };
}

// Puts ", " between the pieces each returns; with three columns and a "$"-numbering lambda it
// gives "$1, $2, $3".
std::string joined(const std::vector<const char*>& columns, const std::function<std::string(std::size_t)>& each) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) text += (i ? ", " : "") + each(i);
    return text;
}

// Every row of the table's first-version columns, in order, each column as text or null.
using TableRows = std::vector<std::vector<std::optional<std::string>>>;
// Orders by every column, so the rows compare equal before and after the migration however either
// engine stores them.
TableRows rowsOf(Database& database, const FirstVersionTable& table) {
    const std::string columns = joined(table.columns, [&](std::size_t i) { return std::string(table.columns[i]); });
    TableRows rows;
    const std::string name = std::string("test-rows-").append(table.name);
    const std::string query = std::string("SELECT ").append(columns).append(" FROM ").append(table.name).append(" ORDER BY ").append(columns);
    database.read([&](Transaction& t) {
        for (const Row& row : t.run({name, query})) {
            rows.emplace_back();
            for (std::size_t c = 0; c < table.columns.size(); ++c) rows.back().push_back(row.optionalText(c));
        }
    });
    return rows;
}

// The database without its schema brought up to date, as an older server left it.
std::unique_ptr<Database> unmigrated(const std::string& where) {
    // Picks the engine from the address and opens it directly, without the migration to the latest
    // version that openDatabase applies.
    if (isPostgresAddress(where)) return std::make_unique<PostgresDatabase>(where, 1);
    return std::make_unique<SqliteDatabase>(where, 1);
}

TEST_P(Storage, MigratingADatabaseWithDataKeepsEveryRow) {
    const std::string where = freshDatabase();
    const auto old = unmigrated(where);
    // Stops at the first version, so the tables have exactly the columns the inserts below name.
    migrateSchema(*old, 1);
    const std::vector<FirstVersionTable> tables = firstVersionTables();
    old->write([&](Transaction& t) {
        for (const FirstVersionTable& table : tables) {
            // For votes, for example, this builds "INSERT INTO votes (level_id, player_id, vote)
            // VALUES ($1, $2, $3)".
            const Statement insert{std::string("test-insert-") + table.name,
                                   std::string("INSERT INTO ") + table.name + " (" + joined(table.columns, [&](std::size_t i) { return std::string(table.columns[i]); }) +
                                       ") VALUES (" + joined(table.columns, [](std::size_t i) { return "$" + std::to_string(i + 1); }) + ")"};
            // All tables fill in one write, in list order: players and levels first, then the rows
            // that name them.
            for (int i = 0; i < table.rows; ++i) t.run(insert, table.row(i));
        }
    });
    std::map<std::string, TableRows> before;
    // Snapshot taken through the unmigrated handle, before openDatabase changes anything.
    for (const FirstVersionTable& table : tables) before[table.name] = rowsOf(*old, table);

    // Opening the same database the usual way applies every later migration to the filled tables.
    const auto migrated = openDatabase(where, 1);
    EXPECT_EQ(schemaVersion(*migrated), migrations().back().version);
    for (const FirstVersionTable& table : tables) {
        TableRows after = rowsOf(*migrated, table);
        // Stops here if rows were lost, before the column checks index into them.
        ASSERT_EQ(after.size(), static_cast<std::size_t>(table.rows)) << table.name;
        if (std::string(table.name) == "levels") {
            // The depth figures are the one column rewritten: under check --json's names, still unmeasured.
            const auto depth = std::find(table.columns.begin(), table.columns.end(), std::string_view("depth")) - table.columns.begin();
            for (std::size_t r = 0; r < after.size(); ++r) {
                // The depth must be non-null text after the migration; it is parsed as JSON and
                // dereferenced here.
                const Json figures = Json::parse(*after[r][static_cast<std::size_t>(depth)]);
                EXPECT_EQ(figures, depthFiguresJson(std::nullopt)) << r;
                // Copies the old depth text back, so the whole-table comparison below judges only
                // the other columns.
                after[r][static_cast<std::size_t>(depth)] = before[table.name][r][static_cast<std::size_t>(depth)];
            }
        }
        EXPECT_EQ(after, before[table.name]) << table.name;
    }
}

TEST_P(Storage, ASchemaNewerThanTheServerIsRefused) {
    const std::string where = freshDatabase();
    // A normally opened and migrated database is told it already has version 999.
    openDatabase(where, 1)->write([](Transaction& t) { t.run(kFutureVersion); });
    try {
        // Opening must throw and name version 999; ADD_FAILURE records a pass-through open.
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
    // The update runs, then the work throws: write must pass the exception on and undo the update.
    EXPECT_THROW(database->write([&](Transaction& t) {
        t.run(kSetPlays, {id, std::int64_t{7}});
        throw std::runtime_error("changed my mind");
    }),
                 std::runtime_error);
    EXPECT_THROW(database->write([&](Transaction& t) {
        t.run(kSetPlays, {id, std::int64_t{8}});
        // A second player with the existing id makes write throw ConstraintViolation, and the
        // plays update made before it in the same transaction must not survive either.
        insertPlayer(t, {"p" + id, "Twice"}, "another hash", 1);  // the same id again
    }),
                 ConstraintViolation);
    // Neither plays value survived: the count is still 0, the value the level was inserted with.
    database->read([&](Transaction& t) { EXPECT_EQ(t.first(kPlays, {id})->integer(0), 0); });
}

TEST_P(Storage, ConcurrentReadModifyWritesOfOneRowLoseNone) {
    // Four writers making 25 increments each must end at 100; two transactions reading the same
    // count before either writes would lose one.
    const auto database = openDatabase(freshDatabase(), 4);
    // Plain writes, and writes in the row's turn (from connections of their own, as other servers'),
    // each reading the row and setting it to one more.
    const std::function<void(const std::string&, const std::function<void(Transaction&)>&)> ways[] = {
        [&](const std::string&, const auto& work) { database->write(work); },
        [&](const std::string& id, const auto& work) { database->writeInTurn(id, work); },
    };
    for (const auto& write : ways) {
        const std::string id = levelIn(*database);
        std::vector<std::thread> writers;
        writers.reserve(4);
        for (int w = 0; w < 4; ++w)
            writers.emplace_back([&] {
                for (int i = 0; i < 25; ++i)
                    write(id, [&](Transaction& t) {
                        const std::int64_t plays = t.first(kPlays, {id})->integer(0);
                        // Yields between the read and the write to widen the window in which
                        // another writer could interleave.
                        std::this_thread::yield();
                        t.run(kSetPlays, {id, plays + 1});
                    });
            });
        for (std::thread& writer : writers) writer.join();
        database->read([&](Transaction& t) { EXPECT_EQ(t.first(kPlays, {id})->integer(0), 100); });
    }
}

TEST_P(Storage, RatingsAndTextKeepEveryBitAndByte) {
    const auto database = openDatabase(freshDatabase(), 1);
    // Values with full double precision: a round trip through shorter text or a float would change
    // the low digits.
    const Rating rating{1523.4567890123457, 87.65432109876543, 0.059991234567};
    // Multi-byte UTF-8 plus quotes, a semicolon and a comment marker, which must arrive as data,
    // byte for byte.
    const std::string name = "\xC3\x84rger \xE2\x9C\x93 '\" ; --";
    database->write([&](Transaction& t) {
        insertPlayer(t, {"exact", name, rating}, "h", 1);
    });
    database->read([&](Transaction& t) {
        const auto player = playerById(t, "exact");
        ASSERT_TRUE(player);
        EXPECT_EQ(player->name, name);
        // Exact equality, not near: every bit of each double must come back.
        EXPECT_EQ(player->rating.rating, rating.rating);
        EXPECT_EQ(player->rating.deviation, rating.deviation);
        EXPECT_EQ(player->rating.volatility, rating.volatility);
    });
}

// engineTestName gives the instances the suffixes sqlite and postgresql.
INSTANTIATE_TEST_SUITE_P(Engines, Storage, testing::Values(Engine::Sqlite, Engine::Postgres), engineTestName);

}  // namespace
