// SQLite: WAL with full synchronous commits, a busy timeout, BEGIN IMMEDIATE for every write.
#include "server/storage/sqlite_database.h"

#include <sqlite3.h>

#include <unordered_map>

namespace {

// A writer waits this long for another to finish before the request is answered 503.
constexpr int kBusyTimeoutMs = 5000;

// The settings of every connection. WAL lets readers go on while one writes. synchronous=FULL
// syncs the log at every commit: NORMAL would already lose nothing when the process is killed, since
// the log is in the system's cache, but a power cut could take the last commits with it, and a
// gallery that has answered "stored" must keep it. PostgreSQL's default makes the same promise.
// The timeout comes first, since switching to WAL may have to wait for another connection.
const Statement kSettings[] = {
    {"busy-timeout", "PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs)},
    {"journal-mode", "PRAGMA journal_mode=WAL"},
    {"synchronous", "PRAGMA synchronous=FULL"},
};

const Statement kBeginWrite{"begin-immediate", "BEGIN IMMEDIATE"};
const Statement kBeginRead{"begin", "BEGIN"};
const Statement kCommit{"commit", "COMMIT"};
const Statement kRollback{"rollback", "ROLLBACK"};

[[noreturn]] void fail(sqlite3* db, int code, const std::string& what) {
    const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
            throw DatabaseUnavailable(message);
        case SQLITE_CONSTRAINT:
            throw ConstraintViolation(message);
        default:
            throw std::runtime_error(message);
    }
}

}  // namespace

class SqliteConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                         nullptr);
        if (code != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
            sqlite3_close(db_);
            throw std::runtime_error(path + ": cannot be opened as the gallery's database: " + why);
        }
        sqlite3_extended_result_codes(db_, 1);
        try {
            for (const Statement& setting : kSettings) run(setting, {});
        } catch (const std::exception& error) {
            sqlite3_close(db_);
            throw std::runtime_error(path + ": cannot be opened as the gallery's database: " + error.what());
        }
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection() {
        for (auto& [name, statement] : prepared_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    Rows run(const Statement& statement, const std::vector<SqlValue>& values) {
        sqlite3_stmt* prepared = preparedFor(statement);
        sqlite3_reset(prepared);
        sqlite3_clear_bindings(prepared);
        for (std::size_t i = 0; i < values.size(); ++i) bind(prepared, statement, i, values[i]);
        Rows rows;
        for (;;) {
            const int code = sqlite3_step(prepared);
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) {
                sqlite3_reset(prepared);
                fail(db_, code, statement.name);
            }
            rows.push_back(rowOf(prepared));
        }
        sqlite3_reset(prepared);
        return rows;
    }

private:
    sqlite3_stmt* preparedFor(const Statement& statement) {
        auto found = prepared_.find(statement.name);
        if (found != prepared_.end()) return found->second;
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v3(db_, statement.text.c_str(), static_cast<int>(statement.text.size()),
                                            SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        if (code != SQLITE_OK) fail(db_, code, "preparing " + statement.name);
        prepared_.emplace(statement.name, prepared);
        return prepared;
    }

    void bind(sqlite3_stmt* prepared, const Statement& statement, std::size_t index, const SqlValue& value) {
        // Appended rather than "$" + …, which trips a false -Wrestrict in GCC 12 at -O3.
        std::string name = "$";
        name += std::to_string(index + 1);
        const int at = sqlite3_bind_parameter_index(prepared, name.c_str());
        if (at == 0) throw std::logic_error(statement.name + " has no value " + name);
        int code = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value)) {
            code = sqlite3_bind_null(prepared, at);
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            code = sqlite3_bind_int64(prepared, at, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(prepared, at, *real);
        } else {
            const auto& text = std::get<std::string>(value);
            code = sqlite3_bind_text64(prepared, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (code != SQLITE_OK) fail(db_, code, statement.name);
    }

    static Row rowOf(sqlite3_stmt* prepared) {
        const int count = sqlite3_column_count(prepared);
        std::vector<std::optional<std::string>> columns;
        columns.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(prepared, i)) {
                case SQLITE_NULL: columns.emplace_back(); break;
                case SQLITE_INTEGER: columns.emplace_back(std::to_string(sqlite3_column_int64(prepared, i))); break;
                case SQLITE_FLOAT: columns.emplace_back(realText(sqlite3_column_double(prepared, i))); break;
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
                    columns.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(prepared, i))));
                }
            }
        }
        return Row(std::move(columns));
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared_;
};

namespace {

class SqliteTransaction : public Transaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection) : connection_(connection) {}
    Rows run(const Statement& statement, const std::vector<SqlValue>& values) override {
        return connection_.run(statement, values);
    }

private:
    SqliteConnection& connection_;
};

}  // namespace

SqliteDatabase::SqliteDatabase(std::string path, int connections)
    : path_(std::move(path)), pool_(connections, [this] { return std::make_unique<SqliteConnection>(path_); }) {
    // Open one now, so a file that cannot be opened stops the server at its start.
    auto lease = pool_.acquire();
    lease.connection();
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::inTransaction(const Statement& begin, const std::function<void(Transaction&)>& work) {
    auto lease = pool_.acquire();
    SqliteConnection& connection = lease.connection();
    connection.run(begin, {});
    try {
        SqliteTransaction transaction(connection);
        work(transaction);
        connection.run(kCommit, {});
    } catch (...) {
        try {
            connection.run(kRollback, {});
        } catch (const std::exception&) {
            lease.discard();  // a connection that cannot roll back is not used again
        }
        throw;
    }
}

void SqliteDatabase::write(const std::function<void(Transaction&)>& work) {
    const std::lock_guard one(writing_);
    inTransaction(kBeginWrite, work);
}

void SqliteDatabase::read(const std::function<void(Transaction&)>& work) { inTransaction(kBeginRead, work); }
