// tests/server/store: a new, empty database for one test, shared by the store's tests and the
// server's: an SQLite file in a new temporary directory, or a new database of the throwaway
// PostgreSQL cluster that ctest starts (VANTOREL_TEST_POSTGRESQL names its admin database).
// Without that variable the PostgreSQL cases throw, so they fail rather than skip.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "store.h"

namespace server::test {

// kMemory has no database: its uri is the server's "memory:".
enum class StoreKind { kMemory, kSqlite, kPostgres };

// "memory", "sqlite", "postgresql": the suffix of a parameterised test's name, by which ctest
// gives the PostgreSQL ones the cluster.
std::string kind_name(StoreKind k);
void PrintTo(StoreKind k, std::ostream* os);
std::string kind_param_name(const ::testing::TestParamInfo<StoreKind>& info);

// One statement on the cluster's admin database; returns where that connection went.
struct Admin {
    std::string host, port, user;
};
Admin admin_exec(const std::string& sql);

// Made empty (no schema yet) and removed again with this object.
class FreshDatabase {
public:
    explicit FreshDatabase(StoreKind kind);
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    // What `--db` and open_store take.
    const std::string& uri() const { return uri_; }
    const std::filesystem::path& dir() const { return dir_; }
    const std::filesystem::path& sqlite_path() const { return path_; }
    const std::string& postgres_name() const { return name_; }

private:
    StoreKind kind_;
    std::string uri_;
    std::filesystem::path dir_, path_;
    std::string name_;
};

// open_store that throws with its error when it cannot open.
std::unique_ptr<Store> open_ok(const std::string& uri);

}  // namespace server::test
