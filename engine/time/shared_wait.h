// engine/time: work that would wait the same time in a routine of its own each (a heap of
// collected gems, a step's area kills) shares one routine with the work queued just before
// it, as long as no other routine was started in between. The shared routine then resumes
// exactly where the first one's own would have: after every routine started before it and
// before every one started after, so callbacks keep their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/time/scheduler.h"

namespace engine {

template <class Item>
class SharedWait {
public:
    // Queues `item`. When it opens a new batch (another step, or a routine started since
    // the last one queued), `start(batch)` starts the routine that is to call finish(batch).
    template <class Start>
    void add(Scheduler& scheduler, const Item& item, Start start) {
        if (step_ != scheduler.step() || started_ != scheduler.started_count()) {
            ++open_;
            step_ = scheduler.step();
            start(open_);
            started_ = scheduler.started_count();
        }
        queue_.push_back(Queued{item, open_});
    }

    // Calls `each(item, later)` on the items of `batch`, the oldest waiting, in the order
    // they were queued; `later(k)` is the item k places on or null, to ask for ahead. Every
    // batch waits the same time, so they come due in the order they were opened, and the
    // queue keeps its room for the next heap.
    template <class Each>
    void finish(std::uint64_t batch, Each each) {
        const std::size_t n = queue_.size();
        std::size_t i = head_;
        for (; i < n && queue_[i].batch == batch; ++i) {
            const auto later = [&](std::size_t k) -> const Item* {
                return i + k < n ? &queue_[i + k].item : nullptr;
            };
            const Item item = queue_[i].item;  // `each` may queue more
            each(item, later);
        }
        head_ = i;
        if (head_ == queue_.size()) {
            queue_.clear();
            head_ = 0;
        } else if (head_ > queue_.size() / 2) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }

private:
    struct Queued {
        Item item;
        std::uint64_t batch;
    };
    std::vector<Queued> queue_;  // from head_ on, oldest first
    std::size_t head_ = 0;
    std::uint64_t open_ = 0;
    std::int64_t step_ = -1;
    std::uint64_t started_ = 0;
};

}  // namespace engine
