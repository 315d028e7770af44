/*
 * Makes and removes the database behind each FreshDatabase. The constructor chooses by kind: a
 * fixed address for memory, a new directory for SQLite, or a CREATE DATABASE sent through
 * admin_exec, whose returned host, port and user form the new address. The destructor undoes the
 * same step, and open_ok turns an address into a Store.
 */
#include "fresh_database.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace server::test {
namespace {

std::string admin_uri() {
    const char* uri = std::getenv("VANTOREL_TEST_POSTGRESQL");
    if (!uri || !*uri) {
        throw std::runtime_error(
            "VANTOREL_TEST_POSTGRESQL is not set: run these tests through ctest, whose fixture "
            "starts the cluster");
    }
    return uri;
}

}  // namespace

std::string kind_name(StoreKind k) {
    switch (k) {
        case StoreKind::kMemory:
            return "memory";
        case StoreKind::kSqlite:
            return "sqlite";
        case StoreKind::kPostgres:
            return "postgresql";
    }
    return "unknown";
}

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of a
// raw value.
void PrintTo(StoreKind k, std::ostream* os) {
    *os << kind_name(k);
}

std::string kind_param_name(const ::testing::TestParamInfo<StoreKind>& info) {
    return kind_name(info.param);
}

Admin admin_exec(const std::string& sql) {
    PGconn* conn = PQconnectdb(admin_uri().c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the message; a failed connection has to be finished
        // too.
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test cluster: " + why);
    }
    PGresult* res = PQexec(conn, sql.c_str());
    ExecStatusType status = PQresultStatus(res);
    std::string why =
        status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQresultErrorMessage(res);
    PQclear(res);
    // These strings belong to the connection, so they are copied before it is closed. Throwing
    // waits until both result and connection are released.
    Admin a{PQhost(conn), PQport(conn), PQuser(conn)};
    PQfinish(conn);
    if (!why.empty()) throw std::runtime_error(sql + ": " + why);
    return a;
}

FreshDatabase::FreshDatabase(StoreKind kind) : kind_(kind) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter separates objects within
    // one: process 4321 gets 4321_0, then 4321_1.
    std::string tag = std::to_string(getpid()) + "_" + std::to_string(counter++);
    if (kind == StoreKind::kMemory) {
        uri_ = "memory:";
    } else if (kind == StoreKind::kSqlite) {
        dir_ = std::filesystem::temp_directory_path() / ("vantorel_store_" + tag);
        // Process ids are reused, so an earlier run may have left a directory of this name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = dir_ / "store.db";
        uri_ = "sqlite:" + path_.string();
    } else {
        name_ = "store_" + tag;
        Admin a = admin_exec("CREATE DATABASE " + name_);
        // The host goes in the query part because it can be a socket directory, whose slashes
        // would not fit before the path.
        uri_ = "postgresql:///" + name_ + "?host=" + a.host + "&port=" + a.port + "&user=" + a.user;
    }
}

FreshDatabase::~FreshDatabase() {
    try {
        if (kind_ == StoreKind::kSqlite) {
            std::filesystem::remove_all(dir_);
        } else if (kind_ == StoreKind::kPostgres) {
            // FORCE ends sessions still connected, which would otherwise make the drop fail.
            admin_exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        }
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so it becomes a test failure
        // instead.
        ADD_FAILURE() << "removing the test database: " << e.what();
    }
}

std::unique_ptr<Store> open_ok(const std::string& uri) {
    // Filled beforehand so that the check below proves a successful open clears it.
    std::string error = "left from before";
    auto store = server::open_store(uri, error);
    if (!store) throw std::runtime_error("open_store(" + uri + "): " + error);
    EXPECT_EQ(error, "") << "an open that worked leaves no error";
    return store;
}

}  // namespace server::test
