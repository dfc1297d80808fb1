// The gallery in PostgreSQL: one connection per worker, opened again after the database went away,
// every write a serializable transaction, so several gallery servers can share one database.
#pragma once

#include <string>

#include "server/storage/connection_pool.h"
#include "server/storage/database.h"

class PostgresConnection;

class PostgresDatabase : public Database {
public:
    // Connects once at the start, so a wrong address stops the server with PostgreSQL's reason.
    PostgresDatabase(const std::string& address, int connections);
    ~PostgresDatabase() override;

    void write(const std::function<void(Transaction&)>& work) override;
    void writeInTurn(const std::string& turn, const std::function<void(Transaction&)>& work) override;
    void read(const std::function<void(Transaction&)>& work) override;
    const char* engine() const override { return "postgresql"; }
    void migrate(const std::function<void(Transaction&)>& work) override;

private:
    std::string address_;
    ConnectionPool<PostgresConnection> pool_;
};
