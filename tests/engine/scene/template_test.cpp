/*
 * Checks that a template's copies are independent, complete and created in the right order. Each
 * test sets up a prototype through world.prototype() and, in most of them, instantiates it and
 * compares the copy with what was set. Prototypes stay outside the live world: refs to them read
 * empty and they are not in the entity count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/world_fixture.h"
#include "recorder.h"

namespace {

struct Look : engine::Cloneable<Look> {
    std::string sprite = "plain";
    int hp = 10;
};

class TemplateTest : public test::WorldTest {};

// A copy is a snapshot taken at instantiate(). Later edits to the prototype reach only later
// copies, and edits to a copy never reach the prototype.
TEST_F(TemplateTest, CopyIsTakenAsThePrototypeIsNow) {
    auto t = world.create_template("Pig");
    world.prototype(t).add<Look>();
    auto& first = world.instantiate(t);
    world.prototype(t).get<Look>()->sprite = "angry";
    auto& second = world.instantiate(t);
    EXPECT_EQ(first.get<Look>()->sprite, "plain");
    EXPECT_EQ(second.get<Look>()->sprite, "angry");
    second.get<Look>()->hp = 1;
    EXPECT_EQ(world.prototype(t).get<Look>()->hp, 10);
}

TEST_F(TemplateTest, CloneCopiesTreeTagLayerAndActiveFlags) {
    auto t = world.create_template("Sword");
    auto& p = world.prototype(t);
    p.set_tag("weapon");
    p.set_layer(3);
    auto& trail = p.create_child("trail");
    trail.set_local_position({0, -1, 0});
    trail.set_active(false);
    trail.add<Look>();
    // The root is placed at (5,5) and turned, so the trail's offset has to turn with it: (5,5)
    // plus (1,0) gives (6,5).
    auto& e = world.instantiate(t, engine::Vec3{5, 5, 0}, 90.0f);
    EXPECT_EQ(e.tag(), "weapon");
    EXPECT_EQ(e.layer(), 3);
    EXPECT_FALSE(e.is_prototype());
    auto* c = e.find_child("trail");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->active_self());
    EXPECT_NE(c->get<Look>(), nullptr);
    EXPECT_NEAR(c->position().x, 6.0f, 1e-4f);  // (0,-1) turned 90 degrees is (1,0)
    EXPECT_NEAR(c->position().y, 5.0f, 1e-4f);
    EXPECT_EQ(world.find_with_tag("weapon"), &e);
    EXPECT_EQ(world.find_template("Sword"), t);
    EXPECT_FALSE(world.find_template("Nope"));
}

// The position passed in is a world position even when there is a parent. With the holder at x =
// 10, a gem at world x = 1 must end up at local x = -9.
TEST_F(TemplateTest, InstantiateUnderParentTakesWorldPosition) {
    auto t = world.create_template("Gem");
    auto& holder = world.create("holder");
    holder.set_position(engine::Vec3{10, 0, 0});
    auto& g = world.instantiate(t, engine::Vec3{1, 1, 0}, 0.0f, &holder);
    EXPECT_EQ(g.parent(), &holder);
    EXPECT_NEAR(g.position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(g.local_position().x, -9.0f, 1e-5f);
}

TEST_F(TemplateTest, RefToPrototypeReadsEmpty) {
    auto t = world.create_template("X");
    engine::EntityRef r = world.prototype(t);
    EXPECT_FALSE(r);
}

// A creation step that instantiates another template: the inner copy is made and created in
// full, and the outer copy's later behaviours are still created afterwards, each once.
TEST_F(TemplateTest, InstantiateFromACreationStepCreatesBothCopiesOnce) {
    struct Spawns : engine::Cloneable<Spawns> {
        engine::TemplateRef what;
        std::vector<std::string>* log = nullptr;
        void on_create() override {
            log->push_back("spawn");
            world().instantiate(what);
        }
    };
    auto record = [&](engine::Entity& e, const char* id) {
        auto& r = e.add<test::Recorder>();
        r.log = &log;
        r.id = id;
    };
    auto inner = world.create_template("Gem");
    record(world.prototype(inner), "gem");
    record(world.prototype(inner).create_child("glow"), "glow");
    auto outer = world.create_template("Pig");
    // Spawns comes before the "pig" Recorder, so the gem and its glow are created in full while
    // the pig's own creation is still under way.
    auto& spawns = world.prototype(outer).add<Spawns>();
    spawns.what = inner;
    spawns.log = &log;
    record(world.prototype(outer), "pig");
    record(world.prototype(outer).create_child("shadow"), "shadow");
    record(world.prototype(outer).create_child("trail"), "trail");

    // The second round must log exactly the same, which shows that the nested creation left
    // nothing pending from the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        world.instantiate(outer);
        EXPECT_EQ(log,
                  (std::vector<std::string>{"spawn", "gem:create", "gem:show", "glow:create",
                                            "glow:show", "pig:create", "pig:show", "shadow:create",
                                            "shadow:show", "trail:create", "trail:show"}));
    }
    // Each round makes five entities: pig, shadow, trail, gem and glow. Two rounds make ten.
    EXPECT_EQ(world.entity_count(), 10u);
}

}  // namespace
