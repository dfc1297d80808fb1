// The gallery in an SQLite file: one connection per worker, writes one at a time.
#pragma once

#include <mutex>
#include <string>

#include "server/storage/connection_pool.h"
#include "server/storage/database.h"

class SqliteConnection;

class SqliteDatabase : public Database {
public:
    // Opens (or makes) the file; throws with a sentence naming it when it cannot.
    SqliteDatabase(std::string path, int connections);
    ~SqliteDatabase() override;

    void write(const std::function<void(Transaction&)>& work) override;
    // Writes are one at a time already.
    void writeInTurn(const std::string&, const std::function<void(Transaction&)>& work) override { write(work); }
    void read(const std::function<void(Transaction&)>& work) override;
    const char* engine() const override { return "sqlite"; }
    // BEGIN IMMEDIATE is the lock: one writer at a time, each seeing what the one before committed.
    void migrate(const std::function<void(Transaction&)>& work) override { write(work); }

private:
    void inTransaction(const Statement& begin, const std::function<void(Transaction&)>& work);

    std::string path_;
    ConnectionPool<SqliteConnection> pool_;
    // SQLite takes one writer at a time and lets the others poll with growing sleeps, where one of
    // them can lose every round for seconds: this server's writers queue here instead, and only
    // another process (corvel-server admin) is waited for by polling.
    std::mutex writing_;
};
