// server: the part of the store both databases share. The rules and the SQL are written once
// in store_sql.cpp; each database only runs statements, one transaction at a time per caller.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store.h"

namespace server::sql {

// Statements name their parameters $1, $2, ... in order; values are only ever bound.
using Param = std::variant<std::int64_t, std::string_view>;
using Row = std::vector<std::string>;  // every column as text
using Rows = std::vector<Row>;

// One connection, used by one thread at a time.
class Session {
public:
    virtual ~Session() = default;
    virtual Rows run(const std::string& sql, std::initializer_list<Param> params) = 0;
};

// Safe to call from several threads at once. Failures throw StoreError.
class Database {
public:
    virtual ~Database() = default;
    // `work` in one transaction, committed before this returns; rolled back if it throws.
    virtual void transaction(const std::function<void(Session&)>& work) = 0;
    // One statement, committed on its own.
    virtual Rows run(const std::string& sql, std::initializer_list<Param> params) = 0;
};

// The tables and indexes, as one script both databases accept; safe to run again.
extern const char* const kSchema;

std::unique_ptr<Store> make_store(std::unique_ptr<Database> db);

// nullptr with `error` saying why.
std::unique_ptr<Database> open_sqlite(const std::string& path, std::string& error);
std::unique_ptr<Database> open_postgres(const std::string& uri, std::string& error);

}  // namespace server::sql
