// server: the two ranking replies, kept for a moment. Rankings are read far more often than
// written; a write through this server drops its board's text at once, and every text expires
// after `ttl`, so a write by another server on the same database shows within that time.
// Safe from several threads; concurrent misses on one board make one store read.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "server/store/store.h"

namespace server {

class RankingCache {
public:
    using Clock = std::chrono::steady_clock;

    RankingCache(Store& store, Clock::duration ttl = std::chrono::seconds(1),
                 std::function<Clock::time_point()> now = Clock::now);

    // The reply text of a board; a StoreError from the read passes through, nothing kept.
    std::string text(bool night);
    // After a write to the board has committed.
    void invalidate(bool night);

private:
    struct Board {
        std::mutex refresh;  // one store read at a time per board
        std::mutex m;        // the fields below
        std::string text;
        Clock::time_point read_at{};
        bool valid = false;
        unsigned long generation = 0;  // bumped by each write, so a read older than it is not kept
    };

    std::string read(bool night);
    bool fresh(const Board& b) const;

    Store& store_;
    Clock::duration ttl_;
    std::function<Clock::time_point()> now_;
    Board night_;
    Board boss_;
};

}  // namespace server
