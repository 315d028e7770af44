/*
 * Checks which points a trail keeps as its entity moves: they expire by age in game time, the
 * oldest go when the ring is full, and hiding the entity clears them. Each test builds a moving
 * entity, runs fixed steps and reads the points back, oldest first.
 */
#include <gtest/gtest.h>

#include <string>

#include "render_fixture.h"

namespace {

using engine::TrailRenderer;

class TrailTest : public test::RenderTest {
protected:
    // Moves +1 in x per step, so a point's x tells the step that recorded it.
    TrailRenderer& make_trail(std::size_t capacity, float time) {
        auto& e = world.create("comet");
        e.add<test::Mover>();
        auto& t = e.add<TrailRenderer>(capacity);
        t.set_time(time);
        return t;
    }
    static std::string xs(const TrailRenderer& t) {
        std::string out;
        for (std::size_t i = 0; i < t.size(); ++i) {
            out += std::to_string(static_cast<int>(t.point(i).position.x)) + " ";
        }
        return out;
    }
};

TEST_F(TrailTest, KeepsPointsForItsTimeThenDropsThem) {
    auto& t = make_trail(64, 0.1f);  // five steps
    step(3);
    EXPECT_EQ(xs(t), "1 2 3 ");
    // At step 20 the point from step 16 is four steps old and stays; the one from step 15 has
    // reached five and is gone.
    step(17);
    EXPECT_EQ(xs(t), "16 17 18 19 20 ");
}

TEST_F(TrailTest, FullRingOverwritesTheOldestAndKeepsItsCapacity) {
    // Ten seconds is far longer than the 20 steps, so only the capacity can drop points.
    auto& t = make_trail(4, 10.0f);
    step(20);
    EXPECT_EQ(t.capacity(), 4u);
    EXPECT_EQ(xs(t), "17 18 19 20 ");
}

TEST_F(TrailTest, NotEmittingLetsTheTrailRunOut) {
    auto& t = make_trail(64, 0.1f);
    step(10);
    t.set_emitting(false);
    step(2);
    // The entity still moves to 11 and 12, but those steps record nothing.
    EXPECT_EQ(xs(t), "8 9 10 ");
    step(3);
    EXPECT_EQ(t.size(), 0u);
}

TEST_F(TrailTest, StopsWithGameTimeAndRestartsWhenShownAgain) {
    auto& t = make_trail(64, 0.1f);
    step(3);
    world.set_time_scale(0.0f);
    // About half a second of real time, well past the trail's 0.1, yet no game time passes.
    for (int i = 0; i < 30; ++i) world.frame(engine::RealSeconds{0.016f});
    EXPECT_EQ(xs(t), "1 2 3 ");
    world.set_time_scale(1.0f);

    t.entity().set_active(false);
    t.entity().set_position(engine::Vec3{100.0f, 0.0f, 0.0f});
    t.entity().set_active(true);
    EXPECT_EQ(t.size(), 0u);  // no streak from where it was hidden
    step();
    EXPECT_EQ(xs(t), "101 ");
}

TEST_F(TrailTest, WidthBlendsFromStartAtTheHeadToEndAtExpiry) {
    auto& t = make_trail(64, 0.1f);
    t.set_widths(1.0f, 0.0f);
    step(5);
    const engine::GameTicks now = world.now();
    EXPECT_FLOAT_EQ(t.width_at(t.size() - 1, now), 1.0f);
    EXPECT_NEAR(t.width_at(0, now), 0.2f, 1e-4f);  // four steps of five old
}

}  // namespace
