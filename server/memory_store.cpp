/*
 * Keeps progress, the two leaderboards and the start events in ordered containers guarded by one
 * mutex. The night and boss methods only choose a board and pass it to put_best or ranking, which
 * take the lock themselves. A wrapper must not lock first, because std::mutex is not recursive.
 * Both boards draw their order numbers from next_order_.
 */
#include "server/memory_store.h"

#include <algorithm>

namespace server {

void MemoryStore::put_progress(const std::string& device, const ProgressRecord& r) {
    const std::lock_guard lock(mutex_);
    progress_[device] = r;
}

std::optional<ProgressRecord> MemoryStore::progress(const std::string& device) {
    const std::lock_guard lock(mutex_);
    const auto it = progress_.find(device);
    if (it == progress_.end()) return std::nullopt;
    return it->second;
}

void MemoryStore::put_best(Board& board, const std::string& device, const std::string& name,
                           std::int64_t value) {
    const std::lock_guard lock(mutex_);
    const auto it = board.find(device);
    // An equal value is no improvement: with 50 stored, another 50 leaves name and order alone,
    // while 51 replaces all three fields.
    if (it != board.end() && value <= it->second.value) return;
    board[device] = Best{name, value, next_order_++};
}

void MemoryStore::put_night(const std::string& device, const std::string& name,
                            std::int64_t night) {
    put_best(night_, device, name, night);
}

void MemoryStore::put_boss(const std::string& device, const std::string& name,
                           std::int64_t damage) {
    put_best(boss_, device, name, damage);
}

std::vector<RankEntry> MemoryStore::ranking(const Board& board, int offset, int limit) {
    std::vector<const Best*> all;
    {
        const std::lock_guard lock(mutex_);
        all.reserve(board.size());
        // These pointers reach into the map, so sorting and copying to `out` must finish before
        // the lock is released.
        for (const auto& [device, best] : board) all.push_back(&best);
        std::sort(all.begin(), all.end(), [](const Best* a, const Best* b) {
            return a->value != b->value ? a->value > b->value : a->order < b->order;
        });
        std::vector<RankEntry> out;
        const auto first = static_cast<std::size_t>(std::max(offset, 0));
        for (std::size_t i = first;
             i < all.size() && out.size() < static_cast<std::size_t>(std::max(limit, 0)); ++i) {
            out.push_back({all[i]->name, all[i]->value});
        }
        return out;
    }
}

std::vector<RankEntry> MemoryStore::night_ranking(int offset, int limit) {
    return ranking(night_, offset, limit);
}

std::vector<RankEntry> MemoryStore::boss_ranking(int offset, int limit) {
    return ranking(boss_, offset, limit);
}

void MemoryStore::track_start(const std::string& device, const std::string& day) {
    const std::lock_guard lock(mutex_);
    // A pair already in the set makes emplace do nothing.
    starts_.emplace(day, device);
}

std::int64_t MemoryStore::daily_active(const std::string& day) {
    const std::lock_guard lock(mutex_);
    // Pairs sort by day first, so one day's devices are neighbours and the walk ends at the first
    // other day.
    const auto from = starts_.lower_bound({day, std::string()});
    std::int64_t n = 0;
    for (auto it = from; it != starts_.end() && it->first == day; ++it) ++n;
    return n;
}

}  // namespace server
