// The schema's migrations. Types are those both engines know: TEXT, BIGINT (also for flags and for
// times, in milliseconds since 1970 UTC) and DOUBLE PRECISION.
#include "server/storage/schema.h"

#include <chrono>
#include <stdexcept>

#include "server/storage/database.h"

namespace {

const Statement kCreateVersions{"schema-versions",
                                "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied BIGINT NOT NULL)"};
const Statement kNewestVersion{"schema-newest", "SELECT MAX(version) FROM schema_migrations"};
const Statement kRecordVersion{"schema-record", "INSERT INTO schema_migrations (version, applied) VALUES ($1, $2)"};

std::int64_t newestOf(Transaction& transaction) {
    transaction.run(kCreateVersions);
    return transaction.first(kNewestVersion)->optionalInteger(0).value_or(0);
}

}  // namespace

// Each statement one raw string, so that no two are ever joined by a missing comma.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> all = {
        {1,
         {
             // A player: the token is kept only as its SHA-256; the name folded for searches.
             R"(CREATE TABLE players (
                  id TEXT PRIMARY KEY, name TEXT NOT NULL, name_folded TEXT NOT NULL, token_hash TEXT NOT NULL UNIQUE,
                  rating DOUBLE PRECISION NOT NULL, deviation DOUBLE PRECISION NOT NULL, volatility DOUBLE PRECISION NOT NULL,
                  banned BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL))",
             // A level: published by a player, or a day's level (daily = 1, no author). level_key finds the
             // same level published again. depth holds the analysis's depth figures as a JSON object.
             // hidden: by a moderator; open_reports: reports since a moderator last looked; last_finished:
             // the time of its latest result, so that each result's time is later than the one before.
             R"(CREATE TABLE levels (
                  id TEXT PRIMARY KEY, daily BIGINT NOT NULL, level_key TEXT NOT NULL UNIQUE, level_text TEXT NOT NULL,
                  title TEXT NOT NULL, title_folded TEXT NOT NULL, author TEXT,
                  width BIGINT NOT NULL, height BIGINT NOT NULL, par BIGINT NOT NULL, traps BIGINT, depth TEXT NOT NULL,
                  plays BIGINT NOT NULL DEFAULT 0, wins BIGINT NOT NULL DEFAULT 0,
                  likes BIGINT NOT NULL DEFAULT 0, dislikes BIGINT NOT NULL DEFAULT 0,
                  rating DOUBLE PRECISION NOT NULL, deviation DOUBLE PRECISION NOT NULL, volatility DOUBLE PRECISION NOT NULL,
                  published BIGINT NOT NULL, hidden BIGINT NOT NULL DEFAULT 0, open_reports BIGINT NOT NULL DEFAULT 0,
                  last_finished BIGINT NOT NULL DEFAULT 0))",
             // The lists' orders, each ending on the id so that pages never skip or repeat a level.
             R"(CREATE INDEX levels_by_new ON levels (published, id))",
             R"(CREATE INDEX levels_by_plays ON levels (plays, id))",
             R"(CREATE INDEX levels_by_likes ON levels (likes, id))",
             R"(CREATE INDEX levels_by_rating ON levels (rating, id))",
             R"(CREATE INDEX levels_by_author ON levels (author))",
             // Every finished attempt; rated = 1 for a player's first at a level.
             R"(CREATE TABLE results (
                  id TEXT PRIMARY KEY, level_id TEXT NOT NULL, player_id TEXT NOT NULL, outcome TEXT NOT NULL,
                  turns BIGINT NOT NULL, hints BIGINT NOT NULL, undo BIGINT NOT NULL, rated BIGINT NOT NULL,
                  finished BIGINT NOT NULL))",
             R"(CREATE INDEX results_by_level_player ON results (level_id, player_id))",
             // Each player's best win at each level: the leaderboards.
             R"(CREATE TABLE best_wins (
                  level_id TEXT NOT NULL, player_id TEXT NOT NULL, turns BIGINT NOT NULL, finished BIGINT NOT NULL,
                  hints BIGINT NOT NULL, undo BIGINT NOT NULL, PRIMARY KEY (level_id, player_id)))",
             R"(CREATE INDEX best_wins_by_rank ON best_wins (level_id, turns, finished, player_id))",
             R"(CREATE INDEX best_wins_by_player ON best_wins (player_id))",
             R"(CREATE TABLE votes (
                  level_id TEXT NOT NULL, player_id TEXT NOT NULL, vote BIGINT NOT NULL, PRIMARY KEY (level_id, player_id)))",
             R"(CREATE TABLE reports (
                  level_id TEXT NOT NULL, player_id TEXT NOT NULL, reason TEXT NOT NULL, reported BIGINT NOT NULL,
                  PRIMARY KEY (level_id, player_id)))",
             // The first answer to each Idempotency-Key, by its SHA-256 and whose it is; a secret in the
             // answer (a new player's token) kept only sealed with the key.
             R"(CREATE TABLE idempotency (
                  scope TEXT NOT NULL, key_hash TEXT NOT NULL, request_hash TEXT NOT NULL, status BIGINT NOT NULL,
                  body TEXT NOT NULL, sealed TEXT, created BIGINT NOT NULL, PRIMARY KEY (scope, key_hash)))",
             R"(CREATE INDEX idempotency_by_age ON idempotency (created))",
         }},
        {2,
         {
             // Levels published before the depth was measured kept its figures null, with the count of
             // the win's turns beside a lock-out named as solve names their list: the name check --json
             // gives the count. (Their figures stay null: they were never measured.)
             R"(UPDATE levels SET depth = REPLACE(depth, '"lockOutTurns":', '"lockOutTraps":'))",
         }},
    };
    return all;
}

void migrateSchema(Database& database, std::int64_t upTo) {
    const std::int64_t known = migrations().back().version;
    database.migrate([&](Transaction& transaction) {
        const std::int64_t current = newestOf(transaction);
        if (current > known)
            throw std::runtime_error("the database's schema is version " + std::to_string(current) + ", newer than this server's " +
                                     std::to_string(known) + ": run a newer corvel-server");
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
        for (const Migration& migration : migrations()) {
            if (migration.version <= current || migration.version > upTo) continue;
            for (std::size_t i = 0; i < migration.statements.size(); ++i)
                transaction.run({"migration-" + std::to_string(migration.version) + "-" + std::to_string(i), migration.statements[i]});
            transaction.run(kRecordVersion, {migration.version, static_cast<std::int64_t>(now.count())});
        }
    });
}

std::int64_t schemaVersion(Database& database) {
    std::int64_t version = 0;
    database.read([&](Transaction& transaction) { version = transaction.first(kNewestVersion)->optionalInteger(0).value_or(0); });
    return version;
}
