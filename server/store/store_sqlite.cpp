// The embedded store: one connection, used by one thread at a time. SQLite lets one writer in
// at a time anyway, and one user keeps the prepared statements and the connection's error
// text apart.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "store_sql.h"

namespace server::sql {
namespace {

class SqliteSession final : public Session {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession() override {
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    Rows run(const std::string& sql, std::initializer_list<Param> params) override {
        sqlite3_stmt* stmt = prepared(sql);
        // Reset on every way out, so a failed statement holds no lock or half-read result.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        int i = 1;
        for (const Param& p : params) {
            std::string name = "$" + std::to_string(i++);
            int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            int rc = std::holds_alternative<std::int64_t>(p)
                         ? sqlite3_bind_int64(stmt, index, std::get<std::int64_t>(p))
                         : bind_text(stmt, index, std::get<std::string_view>(p));
            if (rc != SQLITE_OK) fail("binding " + name);
        }
        Rows rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail("running \"" + sql + "\"");
            Row& row = rows.emplace_back();
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt, c)) : "");
            }
        }
        return rows;
    }

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    [[noreturn]] void fail(const std::string& doing) {
        last_error_ = sqlite3_errcode(db_);
        throw StoreError("sqlite: " + doing + ": " + sqlite3_errmsg(db_));
    }
    int last_error() const { return last_error_; }

    sqlite3* handle() { return db_; }

private:
    static int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
        return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }

    sqlite3_stmt* prepared(const std::string& sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            fail("preparing \"" + sql + "\"");
        }
        cache_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_;
    int last_error_ = SQLITE_OK;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// Group commit: a commit waits for its flush (synchronous=FULL), and the writers that queue
// meanwhile are committed together by the next of them, in one transaction and so one flush.
// Each runs in a savepoint of its own, so one that fails undoes only itself.
class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(sqlite3* db) : session_(db) {}

    void transaction(const std::function<void(Session&)>& work) override { enqueue(work, false); }

    Rows run(const std::string& sql, std::initializer_list<Param> params) override {
        Rows rows;
        const std::function<void(Session&)> work = [&](Session& s) { rows = s.run(sql, params); };
        enqueue(work, sql.starts_with("SELECT"));
        return rows;
    }

    SqliteSession& session() { return session_; }

private:
    struct Waiter {
        const std::function<void(Session&)>* work;
        bool reads_only;
        std::exception_ptr error;
        bool done = false;
    };

    void enqueue(const std::function<void(Session&)>& work, bool reads_only) {
        Waiter me{&work, reads_only, nullptr, false};
        std::unique_lock lock(queue_mutex_);
        queue_.push_back(&me);
        while (!me.done) {
            if (committing_) {
                queue_changed_.wait(lock);
                continue;
            }
            committing_ = true;
            std::vector<Waiter*> batch;
            batch.swap(queue_);
            lock.unlock();
            commit(batch);
            lock.lock();
            for (Waiter* w : batch) w->done = true;
            committing_ = false;
            queue_changed_.notify_all();
        }
        if (me.error) std::rethrow_exception(me.error);
    }

    // Only one thread commits at a time (committing_), so the connection needs no lock here.
    void commit(const std::vector<Waiter*>& batch) {
        const bool reads_only =
            std::all_of(batch.begin(), batch.end(), [](const Waiter* w) { return w->reads_only; });
        try {
            // IMMEDIATE takes the write lock up front, where the busy timeout waits for it;
            // a deferred transaction that later writes could fail at once instead. Reads alone
            // need no lock in WAL mode, and wait for no other server's writes.
            session_.exec(reads_only ? "BEGIN" : "BEGIN IMMEDIATE");
            for (Waiter* w : batch) {
                session_.exec("SAVEPOINT work");
                try {
                    (*w->work)(session_);
                } catch (...) {
                    w->error = std::current_exception();
                    session_.exec("ROLLBACK TO work");
                }
                session_.exec("RELEASE work");
            }
            session_.exec("COMMIT");
        } catch (...) {
            // Nothing of the batch is kept: each writer that had not failed on its own gets
            // this error.
            sqlite3_exec(session_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            for (Waiter* w : batch) {
                if (!w->error) w->error = std::current_exception();
            }
        }
    }

    std::mutex queue_mutex_;
    std::condition_variable queue_changed_;
    std::vector<Waiter*> queue_;
    bool committing_ = false;
    SqliteSession session_;
};

constexpr std::chrono::milliseconds kBusyTimeout{5000};

// The switch to WAL needs the file alone. While another connection is making the same switch,
// SQLite refuses at once instead of waiting (the two would wait for each other), so servers
// opening a new file together retry here.
Rows switch_to_wal(SqliteSession& session) {
    auto deadline = std::chrono::steady_clock::now() + kBusyTimeout;
    for (;;) {
        try {
            return session.run("PRAGMA journal_mode=WAL", {});
        } catch (const StoreError&) {
            if (session.last_error() != SQLITE_BUSY ||
                std::chrono::steady_clock::now() > deadline) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "sqlite: no path given (sqlite:PATH)";
        return nullptr;
    }
    sqlite3* handle = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error =
            path + ": sqlite: opening: " + (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
        sqlite3_close(handle);
        return nullptr;
    }
    auto db = std::make_unique<SqliteDatabase>(handle);
    try {
        // Another server opening the same file may hold the lock for a moment.
        sqlite3_busy_timeout(handle, static_cast<int>(kBusyTimeout.count()));
        Rows mode = switch_to_wal(db->session());
        std::string got = mode.empty() || mode[0].empty() ? "" : mode[0][0];
        if (got != "wal") {
            throw StoreError("sqlite: the database cannot use WAL (journal mode \"" + got + "\")");
        }
        // FULL: a commit is on the disk before the write returns (see docs/server.md).
        db->session().exec("PRAGMA synchronous=FULL");
        db->transaction([&](Session&) { db->session().exec(kSchema); });
    } catch (const StoreError& e) {
        error = path + ": " + e.what();
        return nullptr;
    }
    return db;
}

}  // namespace server::sql
