#include <gtest/gtest.h>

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

}  // namespace
