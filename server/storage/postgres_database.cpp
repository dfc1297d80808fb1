// PostgreSQL through libpqxx: prepared statements, serializable writes retried on conflict, and a
// connection that broke replaced by a fresh one at the next request.
#include "server/storage/postgres_database.h"

#include <algorithm>
#include <chrono>
#include <pqxx/pqxx>
#include <random>
#include <thread>
#include <unordered_set>

namespace {

// A write in conflict with a concurrent one runs again until this long has passed since its first
// try, after a pause drawn at random up to a bound that doubles from 1 ms to kLongestPause: writers
// that collided wait different times and so drift apart (equal pauses would collide again), and a
// row every client writes at once (a busy day's level) still lets each writer through in its turn.
constexpr auto kConflictBudget = std::chrono::seconds(3);
constexpr auto kLongestPause = std::chrono::milliseconds(64);
// How long a connection may take before the database counts as unreachable.
constexpr int kConnectTimeoutSeconds = 5;

// The address with a connect timeout, unless it gives one: without, a database host that does not
// answer holds a worker for minutes.
std::string withConnectTimeout(const std::string& address) {
    if (address.find("connect_timeout=") != std::string::npos) return address;
    return address + (address.find('?') == std::string::npos ? "?" : "&") + "connect_timeout=" +
           std::to_string(kConnectTimeoutSeconds);
}

// SQLSTATE classes 08 (connection exception) and 57 (operator intervention: the server shutting
// down or starting up) mean the database went away, not that the statement was wrong.
bool databaseWentAway(const pqxx::sql_error& error) {
    const std::string& state = error.sqlstate();
    return state.starts_with("08") || state.starts_with("57");
}

}  // namespace

class PostgresConnection {
public:
    explicit PostgresConnection(const std::string& address) : connection_(address) {}

    pqxx::connection& connection() { return connection_; }

    // Prepared on this connection the first time it is used here.
    void prepare(const Statement& statement) {
        if (prepared_.contains(statement.name)) return;
        connection_.prepare(statement.name, statement.text);
        prepared_.insert(statement.name);
    }

private:
    pqxx::connection connection_;
    std::unordered_set<std::string> prepared_;
};

namespace {

class PostgresTransaction : public Transaction {
public:
    PostgresTransaction(pqxx::transaction_base& transaction, PostgresConnection& connection)
        : transaction_(transaction), connection_(connection) {}

    Rows run(const Statement& statement, const std::vector<SqlValue>& values) override {
        connection_.prepare(statement);
        std::vector<std::optional<std::string>> texts;
        texts.reserve(values.size());
        for (const SqlValue& value : values) texts.push_back(textOf(value));
        std::vector<const char*> pointers;
        pointers.reserve(texts.size());
        for (const auto& text : texts) pointers.push_back(text ? text->c_str() : nullptr);
        pqxx::result result;
        try {
            result = transaction_.exec_prepared(statement.name, pqxx::prepare::make_dynamic_params(pointers));
        } catch (const pqxx::integrity_constraint_violation& e) {
            throw ConstraintViolation(statement.name + ": " + e.what());
        }
        Rows rows;
        rows.reserve(result.size());
        for (const auto& row : result) {
            std::vector<std::optional<std::string>> columns;
            columns.reserve(row.size());
            for (const auto& field : row)
                columns.push_back(field.is_null() ? std::nullopt : std::optional<std::string>(field.c_str()));
            rows.emplace_back(std::move(columns));
        }
        return rows;
    }

private:
    static std::optional<std::string> textOf(const SqlValue& value) {
        if (std::holds_alternative<std::nullptr_t>(value)) return std::nullopt;
        if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
        if (const auto* real = std::get_if<double>(&value)) return realText(*real);
        return std::get<std::string>(value);
    }

    pqxx::transaction_base& transaction_;
    PostgresConnection& connection_;
};

// The connection broke before anything was committed: the work may run again on a fresh one.
class ConnectionLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename PqxxTransaction>
void runOnce(ConnectionPool<PostgresConnection>& pool, const std::function<void(Transaction&)>& work) {
    auto lease = pool.acquire();
    try {
        PostgresConnection& connection = lease.connection();
        PqxxTransaction transaction(connection.connection());
        PostgresTransaction adapter(transaction, connection);
        work(adapter);
        transaction.commit();
    } catch (const pqxx::broken_connection& e) {
        lease.discard();
        throw ConnectionLost(std::string("the database cannot be reached: ") + e.what());
    } catch (const pqxx::in_doubt_error& e) {
        // The commit went out and no answer came back: whether it took is not known, so the request
        // is answered 503, and a retry with its Idempotency-Key finds what took.
        lease.discard();
        throw DatabaseUnavailable(std::string("the database went away while committing: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        if (!databaseWentAway(e)) throw;
        lease.discard();
        throw ConnectionLost(std::string("the database went away: ") + e.what());
    }
}

// The pause before the next try of a write that conflicted `conflicts` times.
std::chrono::microseconds pauseAfterConflicts(int conflicts) {
    thread_local std::minstd_rand random(std::random_device{}());
    const auto bound = std::min<std::chrono::microseconds>(kLongestPause, std::chrono::milliseconds(1) * (1 << std::min(conflicts, 16)));
    return std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, bound.count())(random));
}

// Runs the work, once more on a fresh connection when the one it had was found broken (a database
// restarted since it was opened), and again when a write conflicted with another.
template <typename PqxxTransaction>
void runRetried(ConnectionPool<PostgresConnection>& pool, const std::function<void(Transaction&)>& work) {
    bool reconnected = false;
    const auto giveUp = std::chrono::steady_clock::now() + kConflictBudget;
    for (int conflicts = 0;;) {
        try {
            runOnce<PqxxTransaction>(pool, work);
            return;
        } catch (const ConnectionLost& lost) {
            if (reconnected) throw DatabaseUnavailable(lost.what());
            reconnected = true;
        } catch (const pqxx::transaction_rollback&) {
            // A serialization failure or a deadlock: another write got there first. Run again on
            // what it left.
            if (std::chrono::steady_clock::now() >= giveUp) throw DatabaseUnavailable("the database is too busy with conflicting writes");
            std::this_thread::sleep_for(pauseAfterConflicts(++conflicts));
        }
    }
}

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& address, int connections)
    : address_(withConnectTimeout(address)),
      pool_(connections, [this] { return std::make_unique<PostgresConnection>(address_); }) {
    auto lease = pool_.acquire();
    try {
        lease.connection();
    } catch (const pqxx::broken_connection& e) {
        throw std::runtime_error(std::string("the PostgreSQL database cannot be reached: ") + e.what());
    }
}

PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::write(const std::function<void(Transaction&)>& work) {
    runRetried<pqxx::transaction<pqxx::serializable, pqxx::read_write>>(pool_, work);
}

void PostgresDatabase::writeInTurn(const std::string& turn, const std::function<void(Transaction&)>& work) {
    // The turn is a lock of the database's, taken first and held to the commit; read committed, so
    // that once it is had every statement sees what the write before it in the turn committed (a
    // serializable transaction would still see the state from before the wait, and collide). The
    // two-key form, under the gallery's own first key, keeps clear of the schema's lock.
    static const Statement kTakeTurn{"turn-take", "SELECT pg_advisory_xact_lock(3508, hashtext($1))"};
    runRetried<pqxx::transaction<pqxx::read_committed, pqxx::read_write>>(pool_, [&](Transaction& transaction) {
        transaction.run(kTakeTurn, {turn});
        work(transaction);
    });
}

void PostgresDatabase::read(const std::function<void(Transaction&)>& work) {
    runRetried<pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>>(pool_, work);
}

void PostgresDatabase::migrate(const std::function<void(Transaction&)>& work) {
    // Held until the transaction ends; the number is the gallery's own. Read committed, so that once
    // the lock is had, the next statement sees the schema the server that held it before committed
    // (a serializable transaction would still see the one from before the wait).
    static const Statement kLock{"migration-lock", "SELECT pg_advisory_xact_lock(3507)"};
    runRetried<pqxx::transaction<pqxx::read_committed, pqxx::read_write>>(pool_, [&](Transaction& transaction) {
        transaction.run(kLock);
        work(transaction);
    });
}
