// Choosing the engine from --db.
#include "server/storage/database.h"

#include "server/storage/postgres_database.h"
#include "server/storage/schema.h"
#include "server/storage/sqlite_database.h"

// Gives every transaction a first-row helper built on run(), tells a PostgreSQL address from an
// SQLite path by its scheme prefix, and opens the matching engine, migrating its schema before
// returning it so callers never see an older schema.
std::optional<Row> Transaction::first(const Statement& statement, const std::vector<SqlValue>& values) {
    Rows rows = run(statement, values);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

bool isPostgresAddress(const std::string& where) {
    return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::unique_ptr<Database> openDatabase(const std::string& where, int connections) {
    std::unique_ptr<Database> database;
    if (isPostgresAddress(where))
        database = std::make_unique<PostgresDatabase>(where, connections);
    else
        database = std::make_unique<SqliteDatabase>(where, connections);
    migrateSchema(*database);
    return database;
}
