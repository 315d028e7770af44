// Narrow phase through real entities: oriented, scaled, mirrored and offset shapes.
#include <gtest/gtest.h>

#include "common/world_fixture.h"
#include "engine/physics/physics_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Builds shapes on placed entities and tests pairs directly, without running a frame. Shapes from
// earlier cases stay in the world, but a check looks only at the two it is given.
class Geometry : public test::WorldTest {
protected:
    // Rotation is in degrees, and a positive turn is counter-clockwise: 90 carries +x to +y.
    engine::Entity& at(Vec2 p, float rot = 0, Vec3 scale = {1, 1, 1}, bool mirror = false) {
        auto& e = world.create();
        e.set_position(Vec3{p});
        e.set_rotation(rot, mirror);
        e.set_local_scale(scale);
        return e;
    }
    // Both shapes are turned into geometry at the time of the call, so the entity's position,
    // rotation, mirror and scale must be set before it.
    bool overlaps(const engine::Shape& a, const engine::Shape& b) {
        return engine::PhysicsWorld::overlap(engine::PhysicsWorld::geometry_of(a),
                                             engine::PhysicsWorld::geometry_of(b));
    }
};

TEST_F(Geometry, OrientedBoxes) {
    struct Case {
        const char* what;
        float rot_a;
        Vec3 scale_a;
        Vec2 pos_b;
        float rot_b;
        bool expect;
    };
    // Unit boxes; a 45-degree box reaches 0.707 from its centre along x.
    const Case cases[] = {
        {"axis aligned apart", 0, {1, 1, 1}, {1.05f, 0}, 0, false},
        {"axis aligned overlapping", 0, {1, 1, 1}, {0.95f, 0}, 0, true},
        {"corner reaches", 45, {1, 1, 1}, {1.15f, 0}, 0, true},
        {"corner short", 45, {1, 1, 1}, {1.25f, 0}, 0, false},
        {"both turned, diagonal gap", 45, {1, 1, 1}, {1.0f, 1.0f}, 45, false},
        {"both turned, diagonal touch", 45, {1, 1, 1}, {0.6f, 0.6f}, 45, true},
        {"scaled along x", 0, {3, 1, 1}, {1.9f, 0}, 0, true},
        {"scaled along y only", 0, {1, 3, 1}, {1.9f, 0}, 0, false},
        {"long thin turned 90", 90, {4, 0.2f, 1}, {0, 2.4f}, 0, true},
        {"long thin turned 90 misses x", 90, {4, 0.2f, 1}, {0.65f, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& a = at({0, 0}, c.rot_a, c.scale_a).add<engine::BoxShape>(Vec2{1, 1});
        auto& b = at(c.pos_b, c.rot_b).add<engine::BoxShape>(Vec2{1, 1});
        EXPECT_EQ(overlaps(a, b), c.expect);
        // Asked both ways round, since the answer must not depend on which shape comes first.
        EXPECT_EQ(overlaps(b, a), c.expect);
    }
}

TEST_F(Geometry, OffsetFollowsMirrorAndRotation) {
    // Offset (1, 0): mirrored puts the box on the left; turned 90 puts it above.
    auto& probe_left = at({-1, 0}).add<engine::CircleShape>(0.1f);
    // Each probe is where the other box should be, so an offset that ignored the mirror or the
    // turn would fail.
    auto& probe_up = at({0, 1}).add<engine::CircleShape>(0.1f);
    // The box is centred on (-1, 0) and spans x from -1.25 to -0.75, around the left probe.
    auto& mirrored = at({0, 0}, 0, {1, 1, 1}, true).add<engine::BoxShape>(Vec2{0.5f, 0.5f}, Vec2{1, 0});
    auto& turned = at({0, 0}, 90).add<engine::BoxShape>(Vec2{0.5f, 0.5f}, Vec2{1, 0});
    EXPECT_TRUE(overlaps(mirrored, probe_left));
    EXPECT_FALSE(overlaps(mirrored, probe_up));
    EXPECT_TRUE(overlaps(turned, probe_up));
    EXPECT_FALSE(overlaps(turned, probe_left));
}

// What counts is the distance to the nearest point. From (0.9, 0.9) the box corner (0.5, 0.5) is
// 0.566 away, more than the radius 0.5, though the bounding boxes overlap; from (0.8, 0.8) it is
// 0.424.
TEST_F(Geometry, CircleAgainstBoxAndEdge) {
    struct Case {
        const char* what;
        Vec2 circle;
        float radius;
        bool box_expect;   // against the unit box at the origin
        // The edge stops at its ends: a circle of radius 0.2 at x = 1.3 is 0.3 from the end and
        // misses, at x = 1.1 it touches.
        bool edge_expect;  // against the edge (-1, 2)..(1, 2)
    };
    const Case cases[] = {
        {"near the corner, outside", {0.9f, 0.9f}, 0.5f, false, false},
        {"near the corner, inside", {0.8f, 0.8f}, 0.5f, true, false},
        {"centre inside the box", {0.1f, 0.0f}, 0.05f, true, false},
        {"on the edge's line", {0.0f, 2.3f}, 0.4f, false, true},
        {"past the edge's end", {1.3f, 2.0f}, 0.2f, false, false},
        {"round the edge's end", {1.1f, 2.0f}, 0.2f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& circle = at(c.circle).add<engine::CircleShape>(c.radius);
        auto& box = at({0, 0}).add<engine::BoxShape>(Vec2{1, 1});
        auto& edge = at({0, 0}).add<engine::EdgeShape>(Vec2{-1, 2}, Vec2{1, 2});
        EXPECT_EQ(overlaps(circle, box), c.box_expect);
        EXPECT_EQ(overlaps(box, circle), c.box_expect);
        EXPECT_EQ(overlaps(circle, edge), c.edge_expect);
        EXPECT_EQ(overlaps(edge, circle), c.edge_expect);
    }
}

// An edge is a segment and not an endless line, and it counts as touching even when it lies inside
// the box and crosses no side. The clipping diagonal runs along x + y = 0.9, inside the corner's
// 1.0.
TEST_F(Geometry, EdgeAgainstBox) {
    struct Case {
        const char* what;
        Vec2 a, b;
        float box_rot;
        bool expect;
    };
    const Case cases[] = {
        {"crosses the box", {-1, 0.4f}, {1, 0.4f}, 0, true},
        {"passes above", {-1, 0.6f}, {1, 0.6f}, 0, false},
        {"wholly inside", {-0.1f, 0}, {0.1f, 0}, 0, true},
        {"diagonal misses the corner", {0.6f, 1.0f}, {1.0f, 0.6f}, 0, false},
        {"diagonal clips the corner", {0.2f, 0.7f}, {0.7f, 0.2f}, 0, true},
        {"turned box corner reaches up", {-1, 0.65f}, {1, 0.65f}, 45, true},
        {"turned box corner short", {-1, 0.75f}, {1, 0.75f}, 45, false},
        {"ends short of the box", {0.6f, 0}, {2, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entity sits at the origin unturned, so the edge's local points are also its world
        // points.
        auto& edge = at({0, 0}).add<engine::EdgeShape>(c.a, c.b);
        auto& box = at({0, 0}, c.box_rot).add<engine::BoxShape>(Vec2{1, 1});
        EXPECT_EQ(overlaps(edge, box), c.expect);
        EXPECT_EQ(overlaps(box, edge), c.expect);
    }
}

}  // namespace
