/*
 * Checks how entities place themselves under parents: world position from local and back,
 * re-parenting, direction vectors and turning about a point. The first tests compare against
 * results worked out by hand. The last one grows a random forest in the fixture's `world` and,
 * after each round's action, compares what pose() reports with by_parents(), which composes the
 * same pose afresh from the local ones. It calls step() now and then, because destroyed entities
 * are freed for reuse only there.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/world_fixture.h"
#include "engine/core/random.h"

namespace {

// Absolute tolerance, used for coordinates, scales and rotations in degrees alike.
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
    // The parent applies scale, then mirror, then rotation, then translation. For "all", (1, 0)
    // doubles to (2, 0), turns 180 degrees to (-2, 0) and moves by 5 to (3, 0). "mirror then
    // rotate" pins the order: (1, 0) flips to (-1, 0) and turns to (0, -1), where rotating first
    // would end at (0, 1).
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
        // The inverse must undo the whole chain: in "scale", (2, 3) divided by (2, 3) is (1, 1)
        // again.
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
    // With b turned, mirrored and scaled, keeping a's world pose needs a quite different local
    // one: the offset (4, 2) turns back to about (4.24, -1.41), flips to (-4.24, -1.41) and halves
    // to (-2.12, -0.71).
    b.set_local_scale({2, 2, 1});
    // A copy, since `auto` drops references, so it still holds the old pose after a is moved.
    auto before = a.pose();
    a.set_parent(&b);
    expect_near(a.position().xy(), before.position.xy());
    EXPECT_NEAR(a.position().z, 1.0f, kEps);
    expect_near(a.up(), before.up());
    expect_near(a.right(), before.right());
    a.set_parent(nullptr);
    expect_near(a.position().xy(), before.position.xy());

    a.set_parent(&b, false);  // keep local instead
    // Detached, a had equal local and world positions, so the local value carried over is its old
    // world position, (3, 4).
    expect_near(a.local_position().xy(), before.position.xy());
}

TEST_F(TransformTest, UpRightSetUpAndRotateAround) {
    auto& e = world.create();
    expect_near(e.up(), {0, 1});
    expect_near(e.right(), {1, 0});
    // Pointing up along +x is a turn of -90 degrees, which takes right to (0, -1).
    e.set_up({1, 0});
    expect_near(e.up(), {1, 0});
    expect_near(e.right(), {0, -1});
    e.set_rotation(0, true);
    expect_near(e.right(), {-1, 0});
    // set_up may only turn the entity; the mirror flag set above has to survive it.
    e.set_up({-1, 0});
    expect_near(e.up(), {-1, 0});
    EXPECT_TRUE(e.mirrored());

    auto& o = world.create();
    o.set_position(engine::Vec3{2, 0, 0});
    // Both the position and the entity's own rotation turn: (2, 0) goes to (0, 2) and the angle
    // from 0 to 90.
    o.rotate_around({0, 0}, 90);
    expect_near(o.position().xy(), {0, 2});
    EXPECT_NEAR(o.rotation(), 90.0f, kEps);
}

// The world pose composed by walking the parent pointers, a check on Entity::pose().
engine::Pose by_parents(const engine::Entity& e) {
    // The parent goes on the left, as composing is not commutative. The recursion ends at the
    // root, so the parent chain must be free of cycles.
    return e.parent() ? engine::compose(by_parents(*e.parent()), e.local_pose()) : e.local_pose();
}

// True for the root itself as well, false for null. The churn uses it to avoid parenting an entity
// to itself or to a descendant, which would close a cycle and make this walk and by_parents()
// endless.
bool in_subtree(const engine::Entity& root, const engine::Entity* e) {
    for (; e; e = e->parent()) {
        if (e == &root) return true;
    }
    return false;
}

// Freed entities are made again: a forest churned by random moves, re-parenting, destroys,
// copies and reuse must keep every entity's world pose, position and layer its own, and a
// reused one must start as a new one does.
TEST_F(TransformTest, PosesAndLayersStayTheirEntitysThroughChurnAndReuse) {
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    // Adding or reordering draws changes everything after them.
    engine::Random rng(5);
    auto t = world.create_template("kit");
    {
        auto& proto = world.prototype(t);
        // Layers 7 and 9 differ from each other and from the default 0, so a layer leaking between
        // entities shows.
        proto.set_layer(7);
        proto.set_local_position(engine::Vec3{1, 2, 0});
        auto& arm = proto.create_child("arm");
        arm.set_layer(9);
        arm.set_local_position(engine::Vec3{0.5f, 0, 0});
        arm.set_local_rotation(30);
    }
    // Holds a reference rather than a pointer, because a freed entity's address may come back as
    // another entity. Entries stay after their entity dies, and get() then gives null.
    struct Known {
        engine::EntityRef ref;
        int layer;
    };
    std::vector<Known> known;
    // Null when nothing is known yet or the drawn entity is dead. The upper bound of range() is
    // exclusive, so the size itself is never drawn as an index.
    auto pick = [&]() -> engine::Entity* {
        if (known.empty()) return nullptr;
        return known[static_cast<std::size_t>(rng.range(0, static_cast<int>(known.size())))]
            .ref.get();
    };
    auto remember = [&](engine::Entity& e, int layer) { known.push_back({e.ref(), layer}); };
    std::uint64_t reused = 0;
    std::set<const engine::Entity*> seen;  // a freed entity made again comes back here
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        engine::Entity* a = pick();
        // Draws 0 to 7; both 6 and 7 land in the last branch, so moves come twice as often.
        const int action = rng.range(0, 8);
        if (action == 0 || known.size() < 4) {
            auto& e = world.create("e", rng.range(0, 2) ? a : nullptr);
            // A fresh entity, reused or not, starts where a new one does.
            EXPECT_EQ(e.layer(), 0);
            EXPECT_EQ(e.local_position().x, 0.0f);
            EXPECT_EQ(e.local_rotation(), 0.0f);
            EXPECT_EQ(e.local_scale().x, 1.0f);
            // insert() reports false for an address already seen. Template copies are not entered,
            // so this counts too few reuses rather than too many.
            if (!seen.insert(&e).second) ++reused;
            remember(e, 0);
        } else if (action == 1) {
            auto& copy = world.instantiate(t, engine::Vec3{rng.range(-5.0f, 5.0f), 0, 0}, 0.0f,
                                           rng.range(0, 2) ? a : nullptr);
            remember(copy, 7);
            remember(*copy.find_child("arm"), 9);
        } else if (!a) {
            continue;
        } else if (action == 2) {
            world.destroy(*a);
        } else if (action == 3) {
            engine::Entity* p = pick();
            if (p && !in_subtree(*a, p)) a->set_parent(p, rng.range(0, 2) == 0);
            if (rng.range(0, 4) == 0) a->set_parent(nullptr);
        } else if (action == 4) {
            a->set_rotation(rng.range(-180.0f, 180.0f), rng.range(0, 2) == 0);
            // Scales stay at 0.5 or more, never zero, so world positions can be turned back into
            // local ones.
            a->set_local_scale({rng.range(0.5f, 2.0f), rng.range(0.5f, 2.0f), 1});
        } else if (action == 5) {
            const int layer = rng.range(0, 32);
            a->set_layer(layer);
            for (Known& k : known) {
                // Dead references give null and a is not null here, so only the live entity's
                // entry changes.
                if (k.ref.get() == a) k.layer = layer;
            }
        } else {
            a->set_position(engine::Vec3{rng.range(-9.0f, 9.0f), rng.range(-9.0f, 9.0f), 0});
        }
        if (round % 5 == 0) step();  // frees what was destroyed, for reuse
        // Looks at all live entities, not just the one touched, so a change that spills into
        // another is caught in the round it happens.
        for (const Known& k : known) {
            const engine::Entity* e = k.ref.get();
            if (!e) continue;
            const engine::Pose want = by_parents(*e);
            const engine::Pose got = e->pose();
            expect_near(got.position.xy(), want.position.xy());
            EXPECT_NEAR(got.rotation, want.rotation, kEps);
            EXPECT_EQ(got.mirrored, want.mirrored);
            EXPECT_NEAR(got.scale.x, want.scale.x, kEps);
            expect_near(e->position().xy(), want.position.xy());
            EXPECT_EQ(e->layer(), k.layer);
        }
        // EXPECT failures do not end the test, so this stops before later rounds repeat the same
        // error.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(reused, 10u) << "the churn must make freed entities again";
}

}  // namespace
