/*
 * Checks the queue that carries work from other threads to the one that drains it. A drain runs
 * the tasks already posted, in order, and returns how many it ran; tasks posted meanwhile by those
 * tasks wait for the next drain.
 */
#include "engine/platform/main_thread_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/headless/recording_log.h"

namespace engine {
namespace {

TEST(MainThreadQueueTest, RunsInPostOrderAndLeavesNewPostsForTheNextDrain) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] {
        ran.push_back(2);
        // Posted while the first drain is running. It is left pending, so that drain returns 3 and
        // the next one 1; a task that keeps reposting itself therefore cannot trap a drain.
        queue.post([&] { ran.push_back(4); });
    });
    queue.post([&] { ran.push_back(3); });

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.pending(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.drain(), 0u);
}

// Workers post and log at once; the main thread must see every task and every line, and
// each worker's tasks in that worker's order.
TEST(MainThreadQueueTest, AcceptsPostsAndLinesFromManyThreads) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    MainThreadQueue queue;
    RecordingLog log;
    std::vector<std::vector<int>> seen(kThreads);

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The task alone touches seen, and it runs on the draining thread, so the vectors
                // need no lock.
                queue.post([&seen, t, i] { seen[t].push_back(i); });
                log.info("worker " + std::to_string(t));
            }
        });
    }
    // The loop ends after 8 * 500 = 4000 tasks; a lost post would leave it spinning.
    std::size_t ran = 0;
    while (ran < kThreads * kPerThread) ran += queue.drain();  // drains while they post
    // A worker logs after it posts, so its last line may come after the last task has run;
    // counting lines has to wait for the join.
    for (std::thread& w : workers) w.join();

    EXPECT_EQ(queue.drain(), 0u);
    EXPECT_EQ(log.lines().size(), static_cast<std::size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

}  // namespace
}  // namespace engine
