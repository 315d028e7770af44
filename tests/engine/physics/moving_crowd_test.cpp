// The broad phase against brute force over many steps of a moving crowd: every step's
// overlapping pairs, and every begin event in the order it went out, in each of the ways
// the broad phase can run (dense and hashed grids, one layer meeting itself, shapes too
// large for the grid, a few queriers tested directly).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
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

// Logs (own uid, other uid) as begins are heard.
struct Recorder : engine::Cloneable<Recorder> {
    UidPairs* heard = nullptr;
    void on_overlap(const engine::Overlap& o) override {
        heard->emplace_back(o.own_shape.uid(), o.other_shape.uid());
    }
};

struct Crowd {
    const char* name;
    int weapons, enemies;
    float spread;       // half side of the square they start in
    int clusters;       // > 1: spread over far-apart clusters, so the grid is hashed
    bool self_meeting;  // enemies also meet enemies
    int huge;           // enemies too large for the grid
};

void PrintTo(const Crowd& c, std::ostream* os) {
    *os << c.name;
}

class MovingCrowd : public test::WorldTest, public ::testing::WithParamInterface<Crowd> {
protected:
    engine::PhysicsWorld physics;
    MovingCrowd() { world.add_system(physics); }
    ~MovingCrowd() override {
        world.load_screen_now("empty");
        world.remove_system(physics);
    }
    void SetUp() override {
        world.register_screen("empty", [](engine::World&) {});
    }

    struct Thing {
        engine::Entity* entity;
        engine::Shape* shape;
        Vec2 velocity;
    };
    std::vector<Thing> things;
    UidPairs heard;

    void make(engine::Random& rng, int layer, Vec2 centre, float spread, bool huge) {
        auto& e = world.create();
        e.set_layer(layer);
        e.set_position(Vec3{centre + Vec2{rng.range(-spread, spread), rng.range(-spread, spread)}});
        e.set_rotation(rng.range(0.0f, 360.0f));
        engine::Shape* s = nullptr;
        if (huge) {
            s = &e.add<engine::BoxShape>(Vec2{90.0f, 70.0f});
        } else if (things.size() % 3 == 0) {
            s = &e.add<engine::BoxShape>(Vec2{rng.range(0.2f, 2.0f), rng.range(0.2f, 0.8f)});
        } else if (things.size() % 3 == 1) {
            s = &e.add<engine::CircleShape>(rng.range(0.1f, 0.7f));
        } else {
            s = &e.add<engine::EdgeShape>(Vec2{-1.0f, 0}, Vec2{1.0f, 0});
        }
        e.add<Recorder>().heard = &heard;
        Vec2 v = engine::rotate(Vec2{rng.range(0.5f, 4.0f), 0}, rng.range(0.0f, 360.0f));
        things.push_back({&e, s, v});
    }

    bool meet(int a, int b) const { return physics.layers_meet(a, b); }

    UidPairs brute_pairs() const {
        UidPairs out;
        for (const Thing& a : things) {
            for (const Thing& b : things) {
                if (a.shape->uid() >= b.shape->uid()) continue;
                if (!meet(a.entity->layer(), b.entity->layer())) continue;
                if (engine::PhysicsWorld::overlap(engine::PhysicsWorld::geometry_of(*a.shape),
                                                  engine::PhysicsWorld::geometry_of(*b.shape))) {
                    out.emplace_back(a.shape->uid(), b.shape->uid());
                }
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(MovingCrowd, PairsAndBeginsMatchBruteForceEveryStep) {
    const Crowd& c = GetParam();
    physics.set_layers_meet(kWeapon, kEnemy, true);
    if (c.self_meeting) physics.set_layers_meet(kEnemy, kEnemy, true);
    engine::Random rng(17);
    auto centre = [&](int i) {
        return c.clusters > 1 ? Vec2{300.0f * static_cast<float>(i % c.clusters),
                                     -200.0f * static_cast<float>(i % 2)}
                              : Vec2{};
    };
    for (int i = 0; i < c.weapons; ++i) make(rng, kWeapon, centre(i), c.spread, false);
    for (int i = 0; i < c.enemies; ++i) make(rng, kEnemy, centre(i), c.spread, i < c.huge);

    UidPairs before;
    std::size_t begins = 0;
    for (int s = 0; s < 12; ++s) {
        SCOPED_TRACE("step " + std::to_string(s + 1));
        for (Thing& t : things) {
            t.entity->set_position(Vec3{t.entity->position().xy() + t.velocity * 0.1f});
        }
        heard.clear();
        step();
        const UidPairs now = brute_pairs();
        ASSERT_EQ(physics.overlapping_uid_pairs(), now);
        ASSERT_EQ(physics.overlapping_pairs(), now.size());
        // Begins: the pairs new this step, by (older uid, younger uid), older hearing first.
        UidPairs expected;
        for (auto [u, v] : now) {
            if (std::binary_search(before.begin(), before.end(), std::pair{u, v})) continue;
            expected.emplace_back(u, v);
            expected.emplace_back(v, u);
        }
        ASSERT_EQ(heard, expected);
        begins += expected.size();
        before = now;
    }
    // A crowd that never changes would check nothing of the step-to-step bookkeeping.
    EXPECT_GT(begins, 40u);
    EXPECT_GT(before.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MovingCrowd,
    ::testing::Values(Crowd{"dense", 200, 200, 6.0f, 1, false, 0},
                      Crowd{"hashed", 150, 150, 5.0f, 6, false, 0},
                      Crowd{"self_meeting_with_huge", 120, 220, 6.0f, 1, true, 3},
                      Crowd{"few_queriers_direct", 5, 300, 4.0f, 1, false, 0}),
    [](const ::testing::TestParamInfo<Crowd>& p) { return std::string(p.param.name); });

}  // namespace
