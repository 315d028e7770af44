/*
 * Drives a World through HeadlessRunner without a display and compares the frames run with the
 * fixed steps they produce, then checks the per-frame hook and the stop condition.
 */
#include <gtest/gtest.h>

#include "engine/headless/headless_runner.h"

namespace {

TEST(HeadlessRunner, RunForCountsWholeFramesAndGameTimeFollows) {
    struct Case {
        float frame;
        double seconds;
        std::uint64_t frames;
        // Steps follow game time at 50 a second, whatever the frame length: 2 s at 30 frames a
        // second is 60 frames but 100 steps.
        std::int64_t steps;
    };
    const Case cases[] = {
        {1.0f / 60, 480.0, 28800, 24000},
        {1.0f / 50, 1.0, 50, 50},
        {1.0f / 30, 2.0, 60, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " for " << c.seconds);
        engine::World world;
        engine::HeadlessRunner runner(world, engine::RealSeconds{c.frame});
        runner.run_for(c.seconds);
        EXPECT_EQ(runner.frames(), c.frames);
        // A float frame delta rounds to whole microseconds; allow one step of slack.
        EXPECT_NEAR(static_cast<double>(world.step_count()), static_cast<double>(c.steps), 1.0);
    }
}

TEST(HeadlessRunner, HooksRunBeforeEachFrameAndRunUntilStops) {
    engine::World world;
    engine::HeadlessRunner runner(world);
    int hooks = 0;
    std::uint64_t frame_seen = 99;
    runner.before_each_frame([&] {
        ++hooks;
        frame_seen = world.frame_count();  // the world has not run this frame yet
    });
    EXPECT_TRUE(runner.run_until([&] { return world.game_time() >= 1.0; }, 10.0));
    EXPECT_EQ(static_cast<std::uint64_t>(hooks), runner.frames());
    // The hook last ran just before the final frame, so it saw one less than the count now.
    EXPECT_EQ(frame_seen + 1, world.frame_count());
    EXPECT_FALSE(runner.run_until([] { return false; }, 0.5));
    // The count carries on across calls: 60 frames to reach 1 s, then 30 until the 0.5 s limit
    // gives up.
    EXPECT_EQ(runner.frames(), 60u + 30u);
}

}  // namespace
