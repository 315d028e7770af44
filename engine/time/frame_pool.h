// engine/time: free-list pools of small blocks.
// A steady battle starts the same routines, and makes the same projectiles, enemies and gems,
// again and again; recycling their blocks keeps the fixed step free of heap allocation. Each
// pool keeps one free list per 64-byte size class up to 2 KiB (larger blocks go to the heap)
// and grows only when more blocks of a class are live at once than ever before, by a chunk
// as large as what the class had (4 blocks at least), so a crowd that keeps growing costs a
// few allocations over its whole growth, not one per block or per fixed number of blocks.
// A chunk's blocks are handed out in order before its free list is used, so the pages of a
// large chunk become resident only as the crowd reaches them. Blocks are 64-byte aligned, so
// an object that fills a cache line keeps to one. Memory goes back to the heap only with the
// pool.
// Main thread only, like all routines and entities.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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
    struct Chunk {
        Chunk* next;
    };
    void grow(std::size_t size_class);

    std::array<FreeNode*, kClasses> free_{};
    // The newest chunk's blocks not yet handed out, per class: [fresh_, fresh_end_).
    std::array<char*, kClasses> fresh_{};
    std::array<char*, kClasses> fresh_end_{};
    std::array<std::uint32_t, kClasses> made_{};  // blocks of each class so far
    Chunk* chunks_ = nullptr;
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
