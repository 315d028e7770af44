// server: where the game server keeps what devices send it, behind one interface, so the
// embedded SQLite store and PostgreSQL run the same schema, the same rules and the same tests.
//
// Purpose: the progress record per device (four integers), the best night and the best boss
// damage per device with the name it came with, and one (device, day) row per start event.
// Rankings: each device's best entry counts; ties go to the earlier record; names are stored
// as the server cleaned them (the store trusts its caller on that).
// Dependencies: none here; each implementation brings its database library.
// Limitations: a method returns only once its write is committed; a database failure throws
// StoreError (the server answers 503 and keeps running). Implementations are safe to call from
// several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

struct ProgressRecord {
    std::int64_t night = 0;      // "NightLevel"
    std::int64_t lq = 0;         // "LQ"
    std::int64_t level = 0;      // "PlayerLevel"
    std::int64_t exp_level = 0;  // "GlobalExpSpeedLevel"
    bool operator==(const ProgressRecord&) const = default;
};

struct RankEntry {
    std::string name;
    std::int64_t value = 0;
    bool operator==(const RankEntry&) const = default;
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Store {
public:
    virtual ~Store() = default;

    // Replaces the device's record.
    virtual void put_progress(const std::string& device, const ProgressRecord& r) = 0;
    virtual std::optional<ProgressRecord> progress(const std::string& device) = 0;

    // A record for the device's leaderboard entry; kept only when better than its best (a
    // better value, or the first one), with the name it came with. The time of the record
    // that set the best breaks ties: earlier first.
    virtual void put_night(const std::string& device, const std::string& name,
                           std::int64_t night) = 0;
    virtual void put_boss(const std::string& device, const std::string& name,
                          std::int64_t damage) = 0;
    // Best first, ties to the earlier record, at most `limit` entries from rank `offset`
    // (0-based; a negative offset counts as 0, a limit of 0 or less gives none).
    virtual std::vector<RankEntry> night_ranking(int offset, int limit) = 0;
    virtual std::vector<RankEntry> boss_ranking(int offset, int limit) = 0;

    // One start event of `device` on `day` ("yyyy-MM-dd"); repeats on one day count once.
    virtual void track_start(const std::string& device, const std::string& day) = 0;
    virtual std::int64_t daily_active(const std::string& day) = 0;
};

// "sqlite:PATH" or "postgresql://..." ("postgres://..." too: a libpq connection URI);
// nullptr with `error` saying why for anything else or when the database cannot be opened or
// its schema made. The error never repeats a URI's password.
std::unique_ptr<Store> open_store(const std::string& db, std::string& error);

}  // namespace server
