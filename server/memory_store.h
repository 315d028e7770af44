// server: a Store kept in memory, for tests and for `--db memory:` (everything is lost when
// the process ends). Same rules as the database stores: each device's best counts, ties go
// to the earlier record, a (device, day) start counts once. Safe from several threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "server/store/store.h"

namespace server {

class MemoryStore final : public Store {
public:
    void put_progress(const std::string& device, const ProgressRecord& r) override;
    std::optional<ProgressRecord> progress(const std::string& device) override;
    void put_night(const std::string& device, const std::string& name, std::int64_t night) override;
    void put_boss(const std::string& device, const std::string& name, std::int64_t damage) override;
    std::vector<RankEntry> night_ranking(int offset, int limit) override;
    std::vector<RankEntry> boss_ranking(int offset, int limit) override;
    void track_start(const std::string& device, const std::string& day) override;
    std::int64_t daily_active(const std::string& day) override;

private:
    struct Best {
        std::string name;
        std::int64_t value = 0;
        std::uint64_t order = 0;  // when the best was set: earlier wins a tie
    };
    using Board = std::map<std::string, Best>;

    void put_best(Board& board, const std::string& device, const std::string& name,
                  std::int64_t value);
    std::vector<RankEntry> ranking(const Board& board, int offset, int limit);

    std::mutex mutex_;
    std::map<std::string, ProgressRecord> progress_;
    Board night_;
    Board boss_;
    std::set<std::pair<std::string, std::string>> starts_;  // (day, device)
    std::uint64_t next_order_ = 0;
};

}  // namespace server
