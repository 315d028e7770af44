// engine/time: free-list pools of small blocks.
// A steady battle starts the same routines, and makes the same projectiles, enemies and gems,
// again and again; recycling their blocks keeps the fixed step free of heap allocation. Each
// pool keeps one free list per 64-byte size class up to 2 KiB (larger blocks go to the heap)
// and grows only when more blocks of a class are live at once than ever before. Blocks are
// 64-byte aligned, so an object that fills a cache line keeps to one.
// Main thread only, like all routines and entities.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

class BlockPool {
public:
    struct Stats {
        std::size_t heap_allocations = 0;  // blocks taken from the heap (pool growth)
        std::size_t live = 0;              // blocks currently in use
    };

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    void* allocate(std::size_t size);
    // `size` as it was allocated with.
    void release(void* p, std::size_t size) noexcept;
    Stats stats() const { return stats_; }

private:
    static constexpr std::size_t kClasses = 32;
    struct FreeNode {
        FreeNode* next;
    };
    std::array<FreeNode*, kClasses> free_{};
    Stats stats_;
};

// Coroutine frames (the promise's operator new).
namespace frame_pool {

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;
using Stats = BlockPool::Stats;
Stats stats();

}  // namespace frame_pool
}  // namespace engine
