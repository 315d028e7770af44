// Begin-overlap events as behaviours receive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world_fixture.h"
#include "engine/physics/physics_world.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The fixture makes this layer meet kEnemy and nothing else. Neither of the two meets itself until
// a test turns that on, so weapons piled on weapons stay silent.
constexpr int kWeapon = 3;
constexpr int kEnemy = 4;
constexpr int kLoner = 5;    // meets nothing
// Meets no other layer here, and SetUp switches off its meeting with itself too, so an entity
// moved onto it stops having partners.
constexpr int kOutOfPlay = 11;

const char* kind_name(engine::ShapeKind k) {
    switch (k) {
        case engine::ShapeKind::Box: return "box";
        case engine::ShapeKind::Circle: return "circle";
        case engine::ShapeKind::Edge: return "edge";
    }
    // Reached only for a value outside the three kinds. With no default case above, a compiler
    // that checks switches over enums can point here when a kind is added.
    return "?";
}

// Logs "<own entity> sees <other entity>/<other kind>".
struct Watcher : engine::Cloneable<Watcher> {
    // Must point at a log before the first step that can bring this watcher a begin, because
    // on_overlap writes through it without a check.
    std::vector<std::string>* log = nullptr;
    // Tells apart two watchers on one entity: with tag "2" on entity "a" the line reads "a2 sees
    // b/box".
    std::string tag;
    void on_overlap(const engine::Overlap& o) override {
        log->push_back(entity().name() + tag + " sees " + o.other.name() + "/" +
                       kind_name(o.other_kind));
    }
};

class Overlaps : public test::WorldTest {
protected:
    engine::PhysicsWorld physics;
    void SetUp() override {
        world.add_system(physics);
        physics.set_layers_meet(kWeapon, kEnemy, true);
        physics.set_layers_meet(kOutOfPlay, kOutOfPlay, false);
    }
    // The entities go first, while physics is still in the world to see their shapes leave.
    // Physics must then be taken out, since it is a member of this class and is destroyed before
    // the base fixture.
    void TearDown() override {
        world.load_screen_now("empty");
        world.remove_system(physics);
    }
    // The screen's builder makes nothing, so loading it leaves a world without the entities of the
    // test. TearDown and the repeat run in the event order test both load it by this name.
    Overlaps() { world.register_screen("empty", [](engine::World&) {}); }

    // Makes an entity with one circle and one Watcher that writes to the fixture's log. Shapes age
    // in the order of these calls, which decides who hears first, so reordering calls in a test
    // changes its expected log.
    engine::Entity& thing(const std::string& name, int layer, Vec2 pos, float radius = 0.5f) {
        auto& e = world.create(name);
        e.set_layer(layer);
        e.set_position(Vec3{pos});
        e.add<engine::CircleShape>(radius);
        e.add<Watcher>().log = &log;
        return e;
    }
    // Empties the log as it returns it, so each call gives only the events since the call before.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// Only the physics system hands overlaps to behaviours: game code that could would fake a
// begin no shape found, out of the events' order.
template <class W>
concept CanDeliverOverlaps = requires(W& w, engine::Entity& e, const engine::Overlap& o,
                                      bool (*still_valid)()) {
    // An inaccessible member makes this requirement false instead of stopping the build, because W
    // is a template parameter. The check below therefore passes when the function is private as
    // well as when it does not exist.
    w.deliver_overlap(e, o, still_valid);
};
static_assert(!CanDeliverOverlaps<engine::World>, "World::deliver_overlap is for physics only");

TEST_F(Overlaps, BeginOnceWhileStayingThenAgainAfterLeaving) {
    auto& sword = thing("sword", kWeapon, {0, 0});
    thing("pig", kEnemy, {0.5f, 0});
    step();
    EXPECT_EQ(take(), (Log{"sword sees pig/circle", "pig sees sword/circle"}));
    // The circles are 0.5 apart and reach 1.0 together, so the pair goes on overlapping through
    // these five steps and must stay silent.
    step(5);
    EXPECT_TRUE(take().empty());
    sword.set_position(Vec3{5, 0, 0});
    // This step sees the pair apart, 4.5 against a reach of 1.0. Without it both moves would fall
    // between two steps, the pair would overlap in each of them, and no second begin would be due.
    step();
    sword.set_position(Vec3{0, 0, 0});
    step();
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(Overlaps, EveryBehaviourOfBothEntitiesHearsAndLearnsTheKind) {
    auto& a = world.create("a");
    a.set_layer(kWeapon);
    a.add<engine::EdgeShape>(Vec2{-1, 0}, Vec2{1, 0});
    a.add<Watcher>().log = &log;
    // Added after the first watcher, so it hears second. Both behaviours of a, the entity with the
    // older shape, hear before b does.
    auto& second = a.add<Watcher>();
    second.log = &log;
    second.tag = "2";
    auto& b = world.create("b");
    b.set_layer(kEnemy);
    b.add<engine::BoxShape>(Vec2{1, 1});
    b.add<Watcher>().log = &log;
    step();
    EXPECT_EQ(take(), (Log{"a sees b/box", "a2 sees b/box", "b sees a/edge"}));
}

TEST_F(Overlaps, RefireAfterShapeOrEntitySwitchedOffAndOn) {
    auto& sword = thing("sword", kWeapon, {0, 0});
    thing("pig", kEnemy, {0.2f, 0});
    step();
    // Drops the first begin, so the counts below are of refires only: one pair, heard from both
    // sides, is two events.
    take();
    auto* shape = sword.get<engine::CircleShape>();
    shape->set_enabled(false);
    shape->set_enabled(true);  // off and on within one frame still refires
    step();
    EXPECT_EQ(take().size(), 2u);
    sword.set_active(false);
    // The sword spends a whole step inactive here, unlike the shape above, which was off only
    // between steps. Both ways must end the old overlap and begin a new one.
    step();
    sword.set_active(true);
    step();
    EXPECT_EQ(take().size(), 2u);
    step(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(Overlaps, LayersThatNeverMeetAndSelfLayers) {
    thing("lone", kLoner, {0, 0});
    thing("e1", kEnemy, {0, 0});
    thing("e2", kEnemy, {0.1f, 0});  // enemies never test enemies
    thing("w", kWeapon, {20, 0});
    step(3);
    EXPECT_TRUE(take().empty());
    // Neither enemy moves after this. The pair begins only because its layers now meet, and the
    // loner on the same spot still hears nothing.
    physics.set_layers_meet(kEnemy, kEnemy, true);
    step();
    EXPECT_EQ(take(), (Log{"e1 sees e2/circle", "e2 sees e1/circle"}));
}

TEST_F(Overlaps, DestroyInCallbackDropsThatEntitysRemainingEvents) {
    struct DieOnHit : engine::Cloneable<DieOnHit> {
        void on_overlap(const engine::Overlap&) override { world().destroy(entity()); }
    };
    auto& pig = world.create("pig");
    pig.set_layer(kEnemy);
    pig.add<engine::CircleShape>(0.5f);
    pig.add<DieOnHit>();
    pig.add<Watcher>().log = &log;  // after DieOnHit: never hears
    // The swords must be made after the pig. Were s1 the older shape, it would hear first and log
    // "s1 sees pig/circle" before the pig died.
    thing("s1", kWeapon, {0.1f, 0});
    thing("s2", kWeapon, {-0.1f, 0});
    step();
    // pig's shape is oldest, so its first pair goes first; it dies there, and neither its
    // second watcher nor the second sword hears of it.
    EXPECT_EQ(take(), (Log{}));
}

TEST_F(Overlaps, MovingToAnUnmetLayerInCallbackPreventsASecondKill) {
    struct Enemy : engine::Cloneable<Enemy> {
        int hits = 0;
        void hurt() {
            ++hits;
            // The change counts for events still waiting in the same step: the overlap of s2 with
            // the pig was there too, but its layers no longer meet when its turn comes, so s2
            // neither logs nor hurts.
            entity().set_layer(kOutOfPlay);  // dying: out of play at once
        }
    };
    struct Sword : engine::Cloneable<Sword> {
        void on_overlap(const engine::Overlap& o) override {
            // The lookup gives null for an entity that has no Enemy, and such a hit does nothing.
            if (auto* e = o.other.get<Enemy>()) e->hurt();
        }
    };
    for (const char* name : {"s1", "s2"}) {
        auto& s = thing(name, kWeapon, {0, 0});
        // Comes after the Watcher that thing() added, so s1 logs the pig before its Sword moves
        // the pig out of play.
        s.add<Sword>();
    }
    auto& pig = world.create("pig");
    pig.set_layer(kEnemy);
    pig.add<engine::BoxShape>(Vec2{1, 1});
    auto& enemy = pig.add<Enemy>();
    step();
    EXPECT_EQ(enemy.hits, 1);
    EXPECT_EQ(take(), (Log{"s1 sees pig/box"}));
}

TEST_F(Overlaps, EventOrderIsByShapeAgeAndRepeatable) {
    auto run = [this] {
        // Clears what the run before left, or the second run would have twelve more shapes and a
        // different log.
        world.load_screen_now("empty");
        for (int i = 0; i < 6; ++i) {
            thing("w" + std::to_string(i), kWeapon, {0.1f * static_cast<float>(i), 0}, 0.3f);
            // Enemies are laid out from right to left, so their order in space is not their order
            // of age. The farthest pair is 0.5 apart in x and 0.1 in y, about 0.51 against a reach
            // of 0.6, so all 36 pairs overlap.
            thing("e" + std::to_string(i), kEnemy, {0.1f * static_cast<float>(5 - i), 0.1f}, 0.3f);
        }
        step();
        return take();
    };
    Log first = run();
    EXPECT_EQ(first.size(), 72u);  // 36 pairs, both sides
    EXPECT_EQ(first.front(), "w0 sees e0/circle");
    EXPECT_EQ(run(), first);
}

// A shape's age is the time it last began taking part, not its entity's: e1's shape is
// switched off and on after the others, so it is the youngest. Its pairs go last, and in
// the pair e8-w9 the enemy is the older and hears first. The shapes are made so that
// neither the order the shapes are tested in nor the younger shape's age gives this order.
TEST_F(Overlaps, EveryEventOfAStepGoesOutByOlderShapeThenYoungerOlderHearingFirst) {
    struct Made {
        const char* name;
        int layer;
        Vec2 at;
    };
    // Four groups stand 3 apart along x with a reach of 0.6, so pairs form only inside a group.
    // The group at x = 6 has two weapons and e1, which gives two pairs, and the other three groups
    // give one each.
    const Made made[] = {
        {"e1", kEnemy, {6, 0}},     {"w2", kWeapon, {0, 0}}, {"w3", kWeapon, {6, 0}},
        {"e4", kEnemy, {0, 0}},     {"w5", kWeapon, {3, 0}}, {"e6", kEnemy, {3, 0}},
        {"w7", kWeapon, {6, 0.2f}}, {"e8", kEnemy, {9, 0}},  {"w9", kWeapon, {9, 0}},
    };
    for (const Made& m : made) thing(m.name, m.layer, m.at, 0.3f);
    auto* reshown = world.find("e1")->get<engine::CircleShape>();
    reshown->set_enabled(false);
    reshown->set_enabled(true);
    step();
    EXPECT_EQ(take(), (Log{"w2 sees e4/circle", "e4 sees w2/circle",     // shapes 2 and 4
                           "w3 sees e1/circle", "e1 sees w3/circle",     // 3 and 10
                           "w5 sees e6/circle", "e6 sees w5/circle",     // 5 and 6
                           "w7 sees e1/circle", "e1 sees w7/circle",     // 7 and 10
                           "e8 sees w9/circle", "w9 sees e8/circle"}));  // 8 and 9
}

TEST_F(Overlaps, BodiesMoveByVelocityBeforeOverlaps) {
    auto& bullet = thing("bullet", kWeapon, {-2, 0}, 0.1f);
    bullet.add<engine::Body>(Vec2{10, 0});
    thing("pig", kEnemy, {0, 0}, 0.1f);
    // The speed of 10 covers 1.6 in eight steps, so a step is 0.02 seconds and moves the bullet
    // 0.2. At x = -0.4 it is still farther from the pig than the 0.2 the two circles reach.
    step(8);  // x = -0.4: not yet
    EXPECT_TRUE(take().empty());
    step(2);  // x = 0.0
    EXPECT_EQ(take().size(), 2u);
    EXPECT_NEAR(bullet.position().x, 0.0f, 1e-4f);
    world.set_time_scale(0.0f);
    // With time scaled to zero, a whole real second must not move the bullet.
    world.frame(engine::RealSeconds{1.0f});
    EXPECT_NEAR(bullet.position().x, 0.0f, 1e-4f);
}

TEST_F(Overlaps, ShapesOfOneEntityIgnoreEachOtherAndLargeShapesStillMeet) {
    auto& both = world.create("both");
    both.set_layer(kWeapon);
    both.add<engine::CircleShape>(1.0f);
    both.add<engine::BoxShape>(Vec2{1, 1});
    // With weapons meeting weapons, the layers no longer keep the circle and the box of "both"
    // apart. Only their being on one entity does.
    physics.set_layers_meet(kWeapon, kWeapon, true);
    auto& huge = world.create("huge");
    huge.set_layer(kEnemy);
    huge.add<engine::BoxShape>(Vec2{500, 500});
    huge.add<Watcher>().log = &log;
    // Within the huge box but 200 away from "both" on each axis, so it pairs with huge alone.
    // "both" has no Watcher, which is why its side of the pairs is missing from the log.
    thing("far", kWeapon, {200, -200}, 0.5f);
    step();
    // Ordered by the older shape of each pair: both's shapes, then huge's, then far's.
    EXPECT_EQ(take(), (Log{"huge sees both/circle", "huge sees both/box", "huge sees far/circle",
                           "far sees huge/box"}));
}

TEST_F(Overlaps, SameResultsAsBruteForceOnARandomCrowd) {
    engine::Random rng(9);
    std::vector<engine::Shape*> shapes;
    for (int i = 0; i < 400; ++i) {
        auto& e = world.create();
        // Layers alternate by two and shape kinds by three, so each kind turns up on both layers.
        e.set_layer(i % 2 ? kWeapon : kEnemy);
        e.set_position(Vec3{rng.range(-6.0f, 6.0f), rng.range(-6.0f, 6.0f), 0});
        e.set_rotation(rng.range(0.0f, 360.0f));
        if (i % 3 == 0) {
            shapes.push_back(&e.add<engine::BoxShape>(Vec2{rng.range(0.2f, 3.0f), 0.5f}));
        } else if (i % 3 == 1) {
            shapes.push_back(&e.add<engine::CircleShape>(rng.range(0.1f, 0.8f)));
        } else {
            shapes.push_back(&e.add<engine::EdgeShape>(Vec2{-1.5f, 0}, Vec2{1.5f, 0}));
        }
    }
    step();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> brute;
    for (auto* a : shapes) {
        for (auto* b : shapes) {
            // Takes each pair once, older uid first, the form overlapping_uid_pairs() uses. Equal
            // layers are skipped because the fixture lets only weapons and enemies meet.
            if (a->uid() >= b->uid() || a->entity().layer() == b->entity().layer()) continue;
            if (engine::PhysicsWorld::overlap(engine::PhysicsWorld::geometry_of(*a),
                                              engine::PhysicsWorld::geometry_of(*b))) {
                brute.emplace_back(a->uid(), b->uid());
            }
        }
    }
    std::sort(brute.begin(), brute.end());
    // Guards against a crowd so sparse that two nearly empty lists would agree.
    EXPECT_GT(brute.size(), 100u);
    EXPECT_EQ(physics.overlapping_uid_pairs(), brute);
}

// The counts a step found: shown shapes by their entity's layer at that step, meeting
// anything or not.
TEST_F(Overlaps, LayerShapeCountsAreThoseTheLastStepFound) {
    thing("w1", kWeapon, {0, 0});
    thing("w2", kWeapon, {5, 0});
    auto& e = thing("e", kEnemy, {9, 0});
    thing("loner", kLoner, {0, 9});
    // Inactive before the first step, so the enemy count below is 1 and not 2.
    thing("hidden", kEnemy, {0, -9}).set_active(false);
    EXPECT_EQ(physics.layer_shape_count(kWeapon), 0u) << "no step yet";
    step();
    struct Case {
        int layer;
        std::size_t count;
    };
    // The last two layers lie just outside the valid range, on either side, and must count as
    // zero.
    const Case after_first[] = {{kWeapon, 2}, {kEnemy, 1}, {kLoner, 1}, {kOutOfPlay, 0},
                                {-1, 0},      {engine::kLayerCount, 0}};
    for (const Case& c : after_first) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(physics.layer_shape_count(c.layer), c.count);
    }
    e.set_layer(kOutOfPlay);
    EXPECT_EQ(physics.layer_shape_count(kEnemy), 1u) << "until the next step";
    step();
    EXPECT_EQ(physics.layer_shape_count(kEnemy), 0u);
    EXPECT_EQ(physics.layer_shape_count(kOutOfPlay), 1u);
}

}  // namespace
