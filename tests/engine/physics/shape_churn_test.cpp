// The step's shape list is kept by swap-remove as shapes come and go: against brute force
// over a crowd that churns every step (shapes switched off and on, entities destroyed and
// made again from the spares, layers changed, some under a turning, scaled container), the
// pairs must be those of the entities the shapes are on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/world_fixture.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using UidPairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr int kWeapon = 3;
constexpr int kEnemy = 4;

class ShapeChurn : public test::WorldTest {
protected:
    engine::PhysicsWorld physics;
    ShapeChurn() {
        world.add_system(physics);
        world.register_screen("empty", [](engine::World&) {});
    }
    // The body runs before the members are destroyed, so physics is still alive while the entities
    // leave and while it is taken out of the world.
    ~ShapeChurn() override {
        world.load_screen_now("empty");
        world.remove_system(physics);
    }

    // The ref tests false once its entity is destroyed, but the shape pointer does not change.
    // Check the ref before reading through the pointer.
    struct Thing {
        engine::EntityRef entity;
        engine::Shape* shape;
    };
    // Only grows: destroyed things stay in the list, so 240 at the start become 480 after 30 steps
    // of 8 new ones.
    std::vector<Thing> things;
    engine::Random rng{23};

    void make(engine::Entity* parent) {
        auto& e = world.create("thing", parent);
        e.set_layer(rng.range(0, 2) ? kWeapon : kEnemy);
        e.set_position(Vec3{rng.range(-5.0f, 5.0f), rng.range(-5.0f, 5.0f), 0});
        e.set_rotation(rng.range(0.0f, 360.0f));
        engine::Shape* s = nullptr;
        if (rng.range(0, 2)) {
            s = &e.add<engine::BoxShape>(Vec2{rng.range(0.2f, 1.5f), rng.range(0.2f, 0.8f)});
        } else {
            s = &e.add<engine::CircleShape>(rng.range(0.1f, 0.6f));
        }
        things.push_back({e.ref(), s});
    }

    // Gives null when the chosen thing is already destroyed, so callers must check. The index
    // relies on the integer range leaving out its upper end: with 240 things it must be at most
    // 239.
    engine::Entity* pick() {
        Thing& t = things[static_cast<std::size_t>(rng.range(0, static_cast<int>(things.size())))];
        return t.entity.get();
    }

    UidPairs brute_pairs() const {
        std::vector<const Thing*> shown;
        for (const Thing& t : things) {
            // Leaves out destroyed entities and shapes that are switched off. The ref comes first
            // in the test, so the shape of a dead entity is not read.
            if (t.entity && t.shape->registered()) shown.push_back(&t);
        }
        UidPairs out;
        for (const Thing* a : shown) {
            for (const Thing* b : shown) {
                if (a->shape->uid() >= b->shape->uid()) continue;
                if (!physics.layers_meet(a->entity->layer(), b->entity->layer())) continue;
                if (engine::PhysicsWorld::overlap(engine::PhysicsWorld::geometry_of(*a->shape),
                                                  engine::PhysicsWorld::geometry_of(*b->shape))) {
                    out.emplace_back(a->shape->uid(), b->shape->uid());
                }
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ShapeChurn, PairsMatchBruteForceWhileShapesAndEntitiesComeAndGo) {
    physics.set_layers_meet(kWeapon, kEnemy, true);
    auto& group = world.create("group");
    // Uneven scale under a turning parent changes the children's shapes in the world even when
    // nobody touches the children. Every fourth thing of the first crowd, 60 in all, hangs here.
    group.set_local_scale({1.5f, 0.75f, 1});
    for (int i = 0; i < 240; ++i) make(i % 4 == 0 ? &group : nullptr);
    std::size_t pairs_seen = 0;
    for (int s = 0; s < 30; ++s) {
        SCOPED_TRACE("step " + std::to_string(s + 1));
        group.set_rotation(static_cast<float>(s) * 13.0f);
        group.set_position(Vec3{static_cast<float>(s) * 0.2f, 0, 0});
        for (int k = 0; k < 8; ++k) {
            // The new thing is made right after a destroy and before the step, so removals and
            // additions reach the same step together.
            if (engine::Entity* e = pick()) world.destroy(*e);
            make(rng.range(0, 4) == 0 ? &group : nullptr);
            if (engine::Entity* e = pick()) {
                engine::Shape* shape = e->get<engine::Shape>();
                // A shape switched off stays off until a later pick happens to hit it again, so
                // hidden shapes build up among the shown ones.
                shape->set_enabled(!shape->enabled());
            }
            if (engine::Entity* e = pick()) e->set_layer(e->layer() == kWeapon ? kEnemy : kWeapon);
        }
        for (Thing& t : things) {
            if (t.entity) t.entity->set_position(t.entity->position() + Vec3{0.1f, -0.05f, 0});
        }
        step();
        // Reads positions and layers as they stand now, so nothing may move or change between the
        // step and this call.
        const UidPairs want = brute_pairs();
        ASSERT_EQ(physics.overlapping_uid_pairs(), want);
        pairs_seen += want.size();
    }
    EXPECT_GT(pairs_seen, 300u) << "a crowd that never meets checks nothing";
}

}  // namespace
