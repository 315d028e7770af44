/*
 * Chooses the backend by the prefix of `db` and wraps the opened database in the SQL store.
 */
#include "store.h"
#include "store_sql.h"

namespace server {

std::unique_ptr<Store> open_store(const std::string& db, std::string& error) {
    error.clear();
    std::unique_ptr<sql::Database> opened;
    if (db.starts_with("sqlite:")) {
        // The opener gets the bare path, without the 7 characters of "sqlite:"; a PostgreSQL URI
        // is passed whole for libpq to parse.
        opened = sql::open_sqlite(db.substr(7), error);
    } else if (db.starts_with("postgresql://") || db.starts_with("postgres://")) {
        opened = sql::open_postgres(db, error);
    } else {
        // Only the kind is echoed: the rest may hold a password.
        error = "unknown database \"" + db.substr(0, db.find(':')) +
                "\": expected sqlite:PATH or postgresql://...";
    }
    if (!opened) return nullptr;
    return sql::make_store(std::move(opened));
}

}  // namespace server
