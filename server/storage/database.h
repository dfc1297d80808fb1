// The gallery's storage, one interface over two engines: SQLite, a file beside the server, and
// PostgreSQL, a server of its own that several gallery servers may share.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/storage/sql.h"

// A transaction in progress: its statements see each other's writes and no one else's half-done ones.
class Transaction {
public:
    virtual ~Transaction() = default;
    virtual Rows run(const Statement& statement, const std::vector<SqlValue>& values = {}) = 0;

    // The first row, if any.
    std::optional<Row> first(const Statement& statement, const std::vector<SqlValue>& values = {});
};

class Database {
public:
    virtual ~Database() = default;

    // Runs `work` in a transaction that may write, committed before this returns: what it wrote is on
    // the disk by then, so an answer sent afterwards is never lost. Writes of concurrent calls are
    // serialised; when the engine finds two in conflict, `work` runs again from the start on the state
    // the other left, so it must decide everything from what it reads. An exception from `work` rolls
    // everything back. Throws DatabaseUnavailable when the database cannot be reached.
    virtual void write(const std::function<void(Transaction&)>& work) = 0;
    // Runs `work` as a write in `turn` (a level's id, say): the writes of one turn, from this server
    // or another one, run one after another, each seeing what the one before committed, where
    // writes that all update one row would otherwise collide and run again. Writes of other turns
    // run beside it: a row that writes of two turns may both change is locked by the work before it
    // reads it (an update that changes nothing locks a row on either engine), and every write that
    // changes a turn's own rows takes that turn.
    virtual void writeInTurn(const std::string& turn, const std::function<void(Transaction&)>& work) = 0;
    // The same for reading only: one consistent view of the database.
    virtual void read(const std::function<void(Transaction&)>& work) = 0;

    // "sqlite" or "postgresql".
    virtual const char* engine() const = 0;

    // Runs `work` as write() does, holding the schema's lock: servers started together migrate one
    // after another, each seeing what the one before it committed.
    virtual void migrate(const std::function<void(Transaction&)>& work) = 0;
};

// A database by the command line's --db: a postgresql:// or postgres:// address, or else the path
// of an SQLite file, made at the first start. `connections` is at most how many run at once (one for
// each worker thread of the server). Its schema is migrated to the newest (see schema.h).
std::unique_ptr<Database> openDatabase(const std::string& where, int connections);

// Whether --db names a PostgreSQL database rather than an SQLite file.
bool isPostgresAddress(const std::string& where);
