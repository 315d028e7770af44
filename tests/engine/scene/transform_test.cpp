#include <gtest/gtest.h>

#include "common/world_fixture.h"

namespace {

constexpr float kEps = 1e-4f;

void expect_near(engine::Vec2 a, engine::Vec2 b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
}

class TransformTest : public test::WorldTest {};

TEST_F(TransformTest, ChildWorldPositionUnderParentPoses) {
    struct Case {
        const char* what;
        engine::Vec3 parent_pos;
        float parent_rot;
        bool parent_mirror;
        engine::Vec3 parent_scale;
        engine::Vec2 child_local;
        engine::Vec2 expect_world;
    };
    const Case cases[] = {
        {"translate", {1, 2, 0}, 0, false, {1, 1, 1}, {1, 0}, {2, 2}},
        {"rotate 90", {0, 0, 0}, 90, false, {1, 1, 1}, {1, 0}, {0, 1}},
        {"scale", {0, 0, 0}, 0, false, {2, 3, 1}, {1, 1}, {2, 3}},
        {"mirror", {0, 0, 0}, 0, true, {1, 1, 1}, {1, 0}, {-1, 0}},
        {"mirror keeps up", {0, 0, 0}, 0, true, {1, 1, 1}, {0, 1}, {0, 1}},
        {"mirror then rotate", {0, 0, 0}, 90, true, {1, 1, 1}, {1, 0}, {0, -1}},
        {"all", {5, 0, 0}, 180, false, {2, 2, 1}, {1, 0}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& p = world.create();
        p.set_position(c.parent_pos);
        p.set_rotation(c.parent_rot, c.parent_mirror);
        p.set_local_scale(c.parent_scale);
        auto& ch = world.create("c", &p);
        ch.set_local_position(engine::Vec3{c.child_local});
        expect_near(ch.position().xy(), c.expect_world);
        expect_near(p.inverse_transform_point(c.expect_world), c.child_local);
        // Setting the world position back gives the same local position.
        ch.set_position(ch.position());
        expect_near(ch.local_position().xy(), c.child_local);
    }
}

TEST_F(TransformTest, ReparentKeepsWorldPoseByDefault) {
    auto& a = world.create();
    a.set_position(engine::Vec3{3, 4, 1});
    a.set_rotation(30);
    auto& b = world.create();
    b.set_position(engine::Vec3{-1, 2, 0});
    b.set_rotation(45, true);
    b.set_local_scale({2, 2, 1});
    auto before = a.pose();
    a.set_parent(&b);
    expect_near(a.position().xy(), before.position.xy());
    EXPECT_NEAR(a.position().z, 1.0f, kEps);
    expect_near(a.up(), before.up());
    expect_near(a.right(), before.right());
    a.set_parent(nullptr);
    expect_near(a.position().xy(), before.position.xy());

    a.set_parent(&b, false);  // keep local instead
    expect_near(a.local_position().xy(), before.position.xy());
}

TEST_F(TransformTest, UpRightSetUpAndRotateAround) {
    auto& e = world.create();
    expect_near(e.up(), {0, 1});
    expect_near(e.right(), {1, 0});
    e.set_up({1, 0});
    expect_near(e.up(), {1, 0});
    expect_near(e.right(), {0, -1});
    e.set_rotation(0, true);
    expect_near(e.right(), {-1, 0});
    e.set_up({-1, 0});
    expect_near(e.up(), {-1, 0});
    EXPECT_TRUE(e.mirrored());

    auto& o = world.create();
    o.set_position(engine::Vec3{2, 0, 0});
    o.rotate_around({0, 0}, 90);
    expect_near(o.position().xy(), {0, 2});
    EXPECT_NEAR(o.rotation(), 90.0f, kEps);
}

}  // namespace
