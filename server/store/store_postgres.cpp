// PostgreSQL: a pool of libpq connections, each used by one thread at a time (libpq allows no
// more), opened as threads need them, up to kMaxConnections.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>

#include "store_sql.h"

namespace server::sql {
namespace {

constexpr int kMaxConnections = 8;
// Any fixed key: servers that start together on one database take turns making the schema,
// since CREATE TABLE IF NOT EXISTS run at once in two sessions can fail in one of them.
constexpr long long kSchemaLockKey = 0x76616e746f72656cLL;

// libpq ends its messages with a newline, which would break a one-line error. A null message gives
// an empty string.
std::string trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Owns its PGconn and closes it when destroyed; a copy would close the same connection twice.
class PgSession final : public Session {
public:
    explicit PgSession(PGconn* conn) : conn_(conn) {}
    ~PgSession() override { PQfinish(conn_); }
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    Rows run(const std::string& sql, std::initializer_list<Param> params) override {
        // libpq wants terminated strings, which a string_view does not promise, so each parameter
        // is copied. `text` must be complete before `values` takes its pointers.
        std::vector<std::string> text;
        text.reserve(params.size());
        for (const Param& p : params) {
            text.push_back(std::holds_alternative<std::int64_t>(p)
                               ? std::to_string(std::get<std::int64_t>(p))
                               : std::string(std::get<std::string_view>(p)));
        }
        std::vector<const char*> values;
        for (const std::string& t : text) values.push_back(t.c_str());
        PGresult* res = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0);
        return take(res);
    }

    // PQexec accepts several statements in one string, which PQexecParams does not; open_postgres
    // needs that for the schema.
    void exec(const char* sql) { take(PQexec(conn_, sql)); }

    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

private:
    // Takes over `res` and clears it on success and on a failed status. A null result has the
    // status of a fatal error, so it lands in the error branch, where the message comes from the
    // connection. The text is copied before PQclear frees it.
    Rows take(PGresult* res) {
        ExecStatusType status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string why = trimmed(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
            PQclear(res);
            throw StoreError("postgresql: " + why);
        }
        Rows rows(PQntuples(res));
        for (int r = 0; r < PQntuples(res); ++r) {
            for (int c = 0; c < PQnfields(res); ++c) {
                rows[r].emplace_back(PQgetvalue(res, r, c), PQgetlength(res, r, c));
            }
        }
        PQclear(res);
        return rows;
    }

    PGconn* conn_;
};

// The password of a URI, as written in it: "user:PASSWORD@host" or "?password=PASSWORD".
std::string password_in(const std::string& uri) {
    std::size_t start = uri.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::string authority = uri.substr(start, uri.find_first_of("/?#", start) - start);
    std::size_t at = authority.rfind('@');
    std::size_t colon = authority.find(':');
    if (at != std::string::npos && colon < at) return authority.substr(colon + 1, at - colon - 1);
    for (std::size_t p = uri.find("password="); p != std::string::npos;
         p = uri.find("password=", p + 1)) {
        // The name must start a query parameter, otherwise "sslpassword=" would match too.
        if (p > 0 && (uri[p - 1] == '?' || uri[p - 1] == '&')) {
            std::size_t from = p + 9;
            return uri.substr(from, uri.find_first_of("&#", from) - from);
        }
    }
    return "";
}

// libpq repeats a URI it cannot read, password and all; the log must not.
std::string without_password(std::string message, const std::string& uri) {
    std::string password = password_in(uri);
    // Searching for an empty string would match at each position and fill the message with stars.
    if (password.empty()) return message;
    for (std::size_t p = message.find(password); p != std::string::npos;
         p = message.find(password, p + 3)) {
        message.replace(p, password.size(), "***");
    }
    return message;
}

std::unique_ptr<PgSession> connect(const std::string& uri) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. A failed
        // connection still has to be finished to free it.
        std::string why = trimmed(conn ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        throw StoreError("postgresql: " + without_password(why, uri));
    }
    return std::make_unique<PgSession>(conn);
}

// `open_` counts the idle connections, the leased ones and those being opened, and is changed only
// under `mutex_` once the pool is built. Threads get a connection through a Lease, whose
// destructor gives it back on exceptions too.
class PgDatabase final : public Database {
public:
    PgDatabase(std::string uri, std::unique_ptr<PgSession> first) : uri_(std::move(uri)) {
        idle_.push_back(std::move(first));
        open_ = 1;
    }

    // `work` must use the session it is given: a call to run on the database would lease another
    // connection, outside this transaction. COMMIT is inside the try, so its failure is handled
    // like one in `work`.
    void transaction(const std::function<void(Session&)>& work) override {
        Lease lease(*this);
        lease->exec("BEGIN");
        try {
            work(*lease);
            lease->exec("COMMIT");
        } catch (...) {
            // On a broken connection there is nothing to send; the server ends the transaction
            // when the connection goes.
            if (!lease->broken()) {
                try {
                    lease->exec("ROLLBACK");
                } catch (const StoreError&) {
                    // After a failed ROLLBACK the session may still be inside the transaction, so
                    // it is closed rather than reused. The Lease then releases a null pointer,
                    // which frees the slot.
                    lease.drop();
                }
            }
            throw;
        }
    }

    Rows run(const std::string& sql, std::initializer_list<Param> params) override {
        Lease lease(*this);
        return lease->run(sql, params);
    }

private:
    // A connection out of the pool for one call; back in afterwards unless it broke.
    class Lease {
    public:
        // If acquire throws, the destructor does not run; acquire has then already given the slot
        // back.
        explicit Lease(PgDatabase& db) : db_(db), session_(db.acquire()) {}
        ~Lease() { db_.release(std::move(session_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgSession* operator->() { return session_.get(); }
        PgSession& operator*() { return *session_; }
        void drop() { session_.reset(); }

    private:
        PgDatabase& db_;
        std::unique_ptr<PgSession> session_;
    };

    std::unique_ptr<PgSession> acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < kMaxConnections; });
        if (!idle_.empty()) {
            auto s = std::move(idle_.back());
            idle_.pop_back();
            return s;
        }
        // The slot is claimed before unlocking, so other threads cannot pass the maximum
        // meanwhile. Connecting happens without the mutex, because a slow server would otherwise
        // block the whole pool.
        ++open_;
        lock.unlock();
        try {
            return connect(uri_);
        } catch (...) {
            lock.lock();
            // Without this the pool would shrink with each failed connect, and a waiting thread
            // might sleep on although there is room.
            --open_;
            freed_.notify_one();
            throw;
        }
    }

    void release(std::unique_ptr<PgSession> s) {
        {
            std::lock_guard lock(mutex_);
            if (s && !s->broken()) {
                idle_.push_back(std::move(s));
            } else {
                --open_;
            }
        }
        // An idle connection and a freed slot both let one waiter in acquire go on.
        freed_.notify_one();
    }

    std::string uri_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgSession>> idle_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& uri, std::string& error) {
    try {
        // This connection makes the schema and then becomes the first of the pool. The advisory
        // lock lasts until the COMMIT; if a statement fails, destroying `first` closes the
        // connection, which ends both transaction and lock.
        auto first = connect(uri);
        // "Already exists, skipping" notices would go to stderr on every start.
        first->exec(("BEGIN; SET LOCAL client_min_messages = warning;"
                     " SELECT pg_advisory_xact_lock(" +
                     std::to_string(kSchemaLockKey) + "); " + kSchema + " COMMIT;")
                        .c_str());
        return std::make_unique<PgDatabase>(uri, std::move(first));
    } catch (const StoreError& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace server::sql
