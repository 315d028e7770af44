/*
 * Tests the ranking cache and the per-address upload limit by calling the handler directly,
 * without a network. Both fixtures give the handler a clock that returns their `now`, so time
 * moves only when a test adds to it and an expiry can be hit to the millisecond. The cache tests
 * compare reply texts with the number of store reads; the limit tests look at status codes and
 * then at what the store kept.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/handler.h"
#include "server/memory_store.h"
#include "tests/server/harness.h"

namespace server {
namespace {

using namespace std::chrono_literals;

// Counts ranking reads. Its inner store, written directly, stands for another server on the
// database.
class CountingStore final : public test::ForwardingStore {
public:
    std::vector<RankEntry> night_ranking(int offset, int limit) override {
        ++reads;
        return inner.night_ranking(offset, limit);
    }
    std::vector<RankEntry> boss_ranking(int offset, int limit) override {
        ++reads;
        return inner.boss_ranking(offset, limit);
    }

    std::atomic<int> reads{0};
};

class RankingCacheTest : public ::testing::Test {
protected:
    CountingStore store;
    Handler::Clock::time_point now{};
    Handler handler{store, false, Handler::local_date, [this] { return now; }};
};

TEST_F(RankingCacheTest, ManyGetsInsideASecondReadTheStoreOnce) {
    store.inner.put_night("a", "first", 5);
    for (const char* path : {"/vantorelnightranking/", "/vantorelbossranking/"}) {
        SCOPED_TRACE(path);
        // The first get comes 10 ms after this and the last at 500 ms, so the text is at most 490
        // ms old. The count restarts because each board costs one read of its own.
        store.reads = 0;
        for (int i = 0; i < 50; ++i) {
            now += 10ms;  // all 50 within 0.5 s
            EXPECT_EQ(handler.handle(path).status, 200);
        }
        EXPECT_EQ(store.reads, 1);
    }
    EXPECT_EQ(handler.handle("/vantorelnightranking/").body, "first:5");
}

TEST_F(RankingCacheTest, AnotherServersWriteShowsWithinASecond) {
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "");
    store.inner.put_boss("a", "elsewhere", 9);
    now += 999ms;
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "");
    now += 1ms;
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "elsewhere:9");
    // The reads are the first get and the one at exactly 1000 ms. At 999 ms the empty text was
    // still served, so an empty board is cached like a full one.
    EXPECT_EQ(store.reads, 2);
}

TEST_F(RankingCacheTest, AWriteThroughThisServerShowsAtOnceOnItsBoardOnly) {
    // The clock stands still here, so a new text can only come from the write and not from age.
    // Four reads: one per board for the empty texts, then one per board after its own upload.
    EXPECT_EQ(handler.handle("/vantorelnightranking/").body, "");
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "");
    ASSERT_EQ(handler.handle("/vantorelnight/a-here-7").status, 200);
    EXPECT_EQ(handler.handle("/vantorelnightranking/").body, "here:7");
    ASSERT_EQ(handler.handle("/vantorelbossreducehp/a-here-70").status, 200);
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "here:70");
    // The boss write left the night text cached.
    EXPECT_EQ(store.reads, 4);
    EXPECT_EQ(handler.handle("/vantorelnightranking/").body, "here:7");
    EXPECT_EQ(store.reads, 4);
}

TEST_F(RankingCacheTest, ConcurrentMissesMakeOneRead) {
    store.inner.put_boss("a", "n", 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 20; ++i) {
                // 160 gets share one read, so threads that miss together must not each go to the
                // store. `now` does not change while they run, which lets them read it without a
                // lock.
                EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "n:1");
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(store.reads, 1);
}

class UploadLimitTest : public ::testing::Test {
protected:
    MemoryStore store;
    Handler::Clock::time_point now{};
    Handler handler{store, false, Handler::local_date, [this] { return now; }, UploadLimit{2, 3}};
};

TEST_F(UploadLimitTest, EachUploadPathIsLimitedPerAddressAndRefills) {
    for (const std::string prefix :
         {"/vantorelstore/d-1-1-1-", "/vantorelnight/d-n-", "/vantorelbossreducehp/d-n-"}) {
        SCOPED_TRACE(prefix);
        // The prefixes are 23, 19 and 26 characters long, so each path gets its own address. With
        // a shared one the next path would start on the bucket the last had emptied.
        const std::string client = "10.0.0." + std::to_string(prefix.size());
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(handler.handle(prefix + std::to_string(i), client).status, 200);
        }
        // Past the burst: refused and not stored.
        EXPECT_EQ(handler.handle(prefix + "99", client).status, 429);
        EXPECT_EQ(handler.handle(prefix + "4", "10.0.0.200").status, 200);
        now += 499ms;  // not yet a whole token back at 2 per second
        // 499 ms bring back 0.998 of a token. The refusal must leave that part in the bucket, as
        // the upload 1 ms later relies on it.
        EXPECT_EQ(handler.handle(prefix + "5", client).status, 429);
        now += 1ms;
        EXPECT_EQ(handler.handle(prefix + "6", client).status, 200);
        EXPECT_EQ(handler.handle(prefix + "7", client).status, 429);
        now += 10s;  // refills to the burst and no further
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(handler.handle(prefix + "8", client).status, 200);
        }
        EXPECT_EQ(handler.handle(prefix + "9", client).status, 429);
    }
    // The last accepted value is 8. A stored 9 would show in all three places; a stored 99 would
    // stay on top of both boards, though later uploads would cover it in the progress.
    EXPECT_EQ(store.progress("d"), (ProgressRecord{1, 1, 1, 8}));
    EXPECT_EQ(store.night_ranking(0, 5), (std::vector<RankEntry>{{"n", 8}}));
    EXPECT_EQ(store.boss_ranking(0, 5), (std::vector<RankEntry>{{"n", 8}}));
}

TEST_F(UploadLimitTest, ReadsHealthAndBadRequestsAreNotLimited) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(handler.handle("/vantorelnight/d-n-1", "a").status, 200);
    ASSERT_EQ(handler.handle("/vantorelnight/d-n-2", "a").status, 429);
    for (const char* path : {"/vantorelnightranking/", "/vantorelbossranking/", "/healthz",
                             "/vantorelinherit/d", "/vantorelupgrade/"}) {
        SCOPED_TRACE(path);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(handler.handle(path, "a").status, 200);
    }
    // Bad uploads take no token: "b" still has its whole burst after them.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(handler.handle("/vantorelnight/d-n-x", "b").status, 400);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(handler.handle("/vantorelnight/d-n-3", "b").status, 200);
}

TEST(RateLimiter, ARateOfZeroIsNoLimitAndEmptyBucketsOutliveTheSweeps) {
    RateLimiter off({0, 1});
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.allow("a"));

    RateLimiter::Clock::time_point now{};
    RateLimiter limiter({1, 1}, [&now] { return now; });
    // All 5000 addresses spend their single token at the same instant. One forgotten here would
    // come back with a full bucket and be let through too early.
    for (int i = 0; i < 5000; ++i) EXPECT_TRUE(limiter.allow("x" + std::to_string(i)));
    // Those still empty are remembered through the sweeps.
    EXPECT_FALSE(limiter.allow("x4999"));
    now += 1s;
    EXPECT_TRUE(limiter.allow("x4999"));
}

}  // namespace
}  // namespace server
