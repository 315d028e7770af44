#include "server/ranking_cache.h"

#include <utility>
#include <vector>

#include "protocol/protocol.h"
#include "server/handler.h"

namespace server {

RankingCache::RankingCache(Store& store, Clock::duration ttl,
                           std::function<Clock::time_point()> now)
    : store_(store), ttl_(ttl), now_(std::move(now)) {}

bool RankingCache::fresh(const Board& b) const {
    return b.valid && now_() - b.read_at < ttl_;
}

std::string RankingCache::read(bool night) {
    // Both blocks in one read, so they come from one state of the board.
    const auto entries = night ? store_.night_ranking(0, 2 * kRankingBlock)
                               : store_.boss_ranking(0, 2 * kRankingBlock);
    std::vector<std::vector<protocol::RankingLine>> blocks(2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        blocks[i / kRankingBlock].push_back({entries[i].name, std::to_string(entries[i].value)});
    }
    return protocol::build_ranking(blocks);
}

std::string RankingCache::text(bool night) {
    Board& b = night ? night_ : boss_;
    {
        const std::lock_guard lock(b.m);
        if (fresh(b)) return b.text;
    }
    const std::lock_guard refreshing(b.refresh);
    unsigned long generation = 0;
    {
        // Another thread may have read it while this one waited.
        const std::lock_guard lock(b.m);
        if (fresh(b)) return b.text;
        generation = b.generation;
    }
    // The age counts from before the read, so nothing is served more than ttl after the
    // database state it shows.
    const Clock::time_point started = now_();
    std::string text = read(night);
    const std::lock_guard lock(b.m);
    if (b.generation == generation) {
        b.text = text;
        b.read_at = started;
        b.valid = true;
    }
    return text;
}

void RankingCache::invalidate(bool night) {
    Board& b = night ? night_ : boss_;
    const std::lock_guard lock(b.m);
    b.valid = false;
    ++b.generation;
}

}  // namespace server
