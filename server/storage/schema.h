// The gallery's schema: numbered migrations, the same SQL on both engines, applied at the start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Database;

struct Migration {
    std::int64_t version;
    std::vector<std::string> statements;
};

// Every migration, oldest first. A migration once released is never changed: a change to the
// schema is a new one at the end.
const std::vector<Migration>& migrations();

// Applies the migrations the database has not had, up to version `upTo` (the newest by default), in
// one transaction, under the engine's lock so that servers started together migrate once. Refuses a
// database whose schema is newer than this server knows.
void migrateSchema(Database& database, std::int64_t upTo = INT64_MAX);

// The newest version the database has.
std::int64_t schemaVersion(Database& database);
