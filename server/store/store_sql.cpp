/*
 * Implements Store with fixed SQL statements on the Database interface, whatever library is behind
 * it. Values go in as numbered parameters and come back as rows of text, which to_int turns into
 * numbers. Most methods are a single run call; a leaderboard write is a transaction of two
 * statements, first the counter, then the board.
 */
#include "store_sql.h"

#include <algorithm>
#include <charconv>

namespace server::sql {

// record_counter numbers every leaderboard write: the number of the record that set a best is
// its time, so ties go to the earlier record exactly, whatever the clocks of the servers say.
// Its one row also queues the writers of records, so numbers and commits come in one order.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS progress (
    device TEXT PRIMARY KEY,
    night BIGINT NOT NULL,
    lq BIGINT NOT NULL,
    player_level BIGINT NOT NULL,
    exp_level BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS record_counter (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    n BIGINT NOT NULL
);
INSERT INTO record_counter (id, n) VALUES (1, 0) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS best_night (
    device TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    value BIGINT NOT NULL,
    seq BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_night_rank ON best_night (value DESC, seq);
CREATE TABLE IF NOT EXISTS best_boss (
    device TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    value BIGINT NOT NULL,
    seq BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS best_boss_rank ON best_boss (value DESC, seq);
CREATE TABLE IF NOT EXISTS starts (
    start_day TEXT NOT NULL,
    device TEXT NOT NULL,
    PRIMARY KEY (start_day, device)
);
)sql";

namespace {

// The whole text must be an integer that fits 64 bits. Anything else throws, so a damaged value is
// not served as 0 or cut short.
std::int64_t to_int(const std::string& text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        throw StoreError("store: not an integer in the database: \"" + text + "\"");
    }
    return v;
}

// The one value a statement returns; a missing row (record_counter's, say) is a broken database.
std::int64_t only_int(const Rows& rows) {
    if (rows.size() != 1 || rows[0].size() != 1) {
        throw StoreError("store: expected one value, got " + std::to_string(rows.size()) + " rows");
    }
    return to_int(rows[0][0]);
}

// The statements of one leaderboard table.
struct Board {
    // A table name cannot be a parameter, so it is pasted into the SQL: pass constants only, as
    // SqlStore does. The WHERE applies to the update, not to a first insert. With 70 stored,
    // another 70 changes nothing and keeps the old name and seq, while 71 replaces all three.
    explicit Board(const std::string& table)
        : put("INSERT INTO " + table +
              " (device, name, value, seq) VALUES ($1, $2, $3, $4)"
              " ON CONFLICT (device) DO UPDATE SET"
              " name = excluded.name, value = excluded.value, seq = excluded.seq"
              " WHERE excluded.value > " +
              table + ".value"),
          rank("SELECT name, value FROM " + table +
               " ORDER BY value DESC, seq LIMIT $1 OFFSET $2") {}
    std::string put;
    std::string rank;
};

// Returns the number after the addition, so the first record gets 1. A record that does not beat
// the best uses up its number as well, so seq values on a board can have gaps.
const std::string kNextSeq = "UPDATE record_counter SET n = n + 1 WHERE id = 1 RETURNING n";
const std::string kPutProgress =
    "INSERT INTO progress (device, night, lq, player_level, exp_level)"
    " VALUES ($1, $2, $3, $4, $5) ON CONFLICT (device) DO UPDATE SET"
    " night = excluded.night, lq = excluded.lq, player_level = excluded.player_level,"
    " exp_level = excluded.exp_level";
const std::string kGetProgress =
    "SELECT night, lq, player_level, exp_level FROM progress WHERE device = $1";
const std::string kTrackStart =
    "INSERT INTO starts (start_day, device) VALUES ($1, $2) ON CONFLICT DO NOTHING";
// start_day comes first in the table's primary key, so that index can serve this count.
const std::string kDailyActive = "SELECT COUNT(*) FROM starts WHERE start_day = $1";

class SqlStore final : public Store {
public:
    explicit SqlStore(std::unique_ptr<Database> db) : db_(std::move(db)) {}

    void put_progress(const std::string& device, const ProgressRecord& r) override {
        // The order must match $1 to $5 in kPutProgress: four of them are integers, so a swap
        // would go unnoticed.
        db_->run(kPutProgress, {device, r.night, r.lq, r.level, r.exp_level});
    }

    std::optional<ProgressRecord> progress(const std::string& device) override {
        Rows rows = db_->run(kGetProgress, {device});
        // device is the primary key, so there is one row or none.
        if (rows.empty()) return std::nullopt;
        const Row& row = rows.front();
        // The positions follow the SELECT list of kGetProgress; change both together.
        return ProgressRecord{to_int(row.at(0)), to_int(row.at(1)), to_int(row.at(2)),
                              to_int(row.at(3))};
    }

    void put_night(const std::string& device, const std::string& name,
                   std::int64_t night) override {
        put_best(night_, device, name, night);
    }
    void put_boss(const std::string& device, const std::string& name,
                  std::int64_t damage) override {
        put_best(boss_, device, name, damage);
    }
    std::vector<RankEntry> night_ranking(int offset, int limit) override {
        return ranking(night_, offset, limit);
    }
    std::vector<RankEntry> boss_ranking(int offset, int limit) override {
        return ranking(boss_, offset, limit);
    }

    void track_start(const std::string& device, const std::string& day) override {
        // The day goes first here, the reverse of this method's own parameters. Both are strings,
        // so the compiler would not catch a mix-up.
        db_->run(kTrackStart, {day, device});
    }
    std::int64_t daily_active(const std::string& day) override {
        return only_int(db_->run(kDailyActive, {day}));
    }

private:
    void put_best(const Board& board, const std::string& device, const std::string& name,
                  std::int64_t value) {
        // The counter row stays locked until the commit, so a later number cannot be committed
        // before an earlier one. If the second statement fails, the increment is rolled back with
        // it.
        db_->transaction([&](Session& s) {
            std::int64_t seq = only_int(s.run(kNextSeq, {}));
            s.run(board.put, {device, name, value, seq});
        });
    }

    std::vector<RankEntry> ranking(const Board& board, int offset, int limit) {
        // SQLite reads a negative limit as "no limit"; PostgreSQL refuses it.
        if (limit <= 0) return {};
        std::vector<RankEntry> out;
        // Limit 10 with offset 20 gives the 0-based ranks 20 to 29, or fewer where the board ends.
        for (const Row& row :
             db_->run(board.rank, {std::int64_t{limit}, std::int64_t{std::max(offset, 0)}})) {
            out.push_back({row.at(0), to_int(row.at(1))});
        }
        return out;
    }

    std::unique_ptr<Database> db_;
    Board night_{"best_night"};
    Board boss_{"best_boss"};
};

}  // namespace

// Takes ownership of `db`, which must not be null: the methods use it unchecked, and open_store
// returns before this call when opening failed.
std::unique_ptr<Store> make_store(std::unique_ptr<Database> db) {
    return std::make_unique<SqlStore>(std::move(db));
}

}  // namespace server::sql
