#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/time/frame_pool.h"

namespace {

TEST(FramePool, ReleasedBlocksAreReusedWithoutHeap) {
    namespace fp = engine::frame_pool;
    void* a = fp::allocate(200);
    fp::release(a, 200);
    std::size_t heap = fp::stats().heap_allocations;
    for (int i = 0; i < 1000; ++i) {
        void* p = fp::allocate(200);
        ASSERT_NE(p, nullptr);
        fp::release(p, 200);
    }
    EXPECT_EQ(fp::stats().heap_allocations, heap);
}

TEST(FramePool, LargeFramesStillWork) {
    namespace fp = engine::frame_pool;
    std::size_t live = fp::stats().live;
    void* p = fp::allocate(100000);
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[99999] = 1;
    fp::release(p, 100000);
    EXPECT_EQ(fp::stats().live, live);
}

// A crowd that grows one block at a time costs a few chunks over all its growth, not one per
// fixed number of blocks; every block stays its own, aligned, and freed ones come back first.
TEST(BlockPool, GrowthBlockByBlockTakesFewChunks) {
    constexpr std::size_t kBlocks = 100000;
    engine::BlockPool pool;
    std::vector<std::size_t*> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        auto* p = static_cast<std::size_t*>(pool.allocate(64));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        *p = i;
        blocks.push_back(p);
    }
    for (std::size_t i = 0; i < kBlocks; ++i) ASSERT_EQ(*blocks[i], i) << "block " << i;
    // Doubling from 4 blocks reaches 100,000 in 15 chunks.
    EXPECT_LE(pool.stats().heap_allocations, 16u);
    const std::size_t chunks = pool.stats().heap_allocations;
    for (std::size_t i = 0; i < kBlocks; i += 2) pool.release(blocks[i], 64);
    for (std::size_t i = 0; i < kBlocks; i += 2) EXPECT_NE(pool.allocate(64), nullptr);
    EXPECT_EQ(pool.stats().heap_allocations, chunks);
    EXPECT_EQ(pool.stats().live, kBlocks);
    for (std::size_t* p : blocks) pool.release(p, 64);
}

}  // namespace
