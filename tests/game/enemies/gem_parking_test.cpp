// Collected gems wait 0.2 s and are parked in the gem pool. Gems collected together share
// their wait, and must still be parked as if each had waited alone: in the order they were
// collected, after every routine started before them and before every one started after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/entity_pool.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/exp_controller.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Lies among the gems; when the player's body touches it, it starts a routine that waits as
// long as a collected gem and then notes how many gems the pool holds.
class PoolWatch : public engine::Cloneable<PoolWatch> {
public:
    std::vector<std::size_t>* seen = nullptr;

private:
    void on_overlap(const engine::Overlap&) override { start(Look()); }
    engine::Routine Look() {
        co_await engine::wait(engine::GameSeconds(0.2f));
        seen->push_back(pool().parked());
    }
    static game::EntityPool& pool() {
        return game::EntityPool::on(game::GlobalToolBox::globalToolBox->entity());
    }
};

class GemParkingTest : public test::BareBattleTest {
protected:
    GemParkingTest() {
        make_player();
        step();
    }
    game::EntityPool& pool() { return game::EntityPool::on(run->entity()); }
    // A gem as the game drops it, at the player: collected at the next step.
    engine::EntityRef gem() { return game::drop_gem(world, t, Vec3{0.1f, 0.0f, 0.0f}); }
    void watch() {
        engine::Entity& e = world.create("Watch");
        e.set_layer(game::layers::kGem);
        e.add<engine::BoxShape>(Vec2{0.5f, 0.5f});
        e.add<PoolWatch>().seen = &seen;
    }
    // Parks `gems` and fails unless each next drop of the template takes them in order.
    void expect_taken_in_order(const std::vector<engine::EntityRef>& gems) {
        for (std::size_t i = 0; i < gems.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pool().take(t), gems[i].get());
        }
        EXPECT_EQ(pool().take(t), nullptr);
    }

    const engine::TemplateRef t = gem_template();
    std::vector<std::size_t> seen;
};

// Routines started between the pickups of one step see the gems collected before them
// parked and the ones collected after them not yet.
TEST_F(GemParkingTest, RoutinesStartedAmongThePickupsSeeThePoolAsBefore) {
    watch();
    engine::EntityRef a = gem();
    engine::EntityRef b = gem();
    watch();
    engine::EntityRef c = gem();
    watch();
    step();
    ASSERT_EQ(events.gems, 3);
    step(9);
    EXPECT_EQ(pool().parked(), 0u) << "still waiting their 0.2 s";
    EXPECT_TRUE(seen.empty());
    step();
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 2, 3}));
    // The pool hands out the last parked first, as it did with a routine a gem.
    expect_taken_in_order({c, b, a});
}

// Each step's pickups wait from their own step: a gem collected a step later is parked a
// step later, and a drop while gems wait makes another gem rather than taking one of them.
TEST_F(GemParkingTest, GemsCollectedInLaterStepsWaitFromTheirOwnStep) {
    engine::EntityRef a = gem();
    step();
    engine::EntityRef b = gem();
    step();
    ASSERT_EQ(events.gems, 2);
    step(8);
    EXPECT_EQ(pool().parked(), 0u);
    engine::EntityRef fresh = gem();
    EXPECT_FALSE(fresh == a) << "a gem still waiting was dropped again";
    EXPECT_FALSE(fresh == b);
    step();
    EXPECT_TRUE(a && !a->active()) << "parked 0.2 s after its pickup";
    EXPECT_TRUE(b && b->active()) << "a step later";
    EXPECT_EQ(pool().parked(), 1u);
    step();
    EXPECT_FALSE(b->active());
    EXPECT_EQ(pool().parked(), 2u);
    expect_taken_in_order({b, a});
}

// A gem hidden or destroyed while it waits is not parked, as its own routine would have
// stopped with it; the gems beside it still are.
TEST_F(GemParkingTest, AGemHiddenOrDestroyedWhileItWaitsIsLeftOut) {
    engine::EntityRef hidden = gem();
    engine::EntityRef gone = gem();
    engine::EntityRef kept = gem();
    step();
    ASSERT_EQ(events.gems, 3);
    step(4);
    hidden->set_active(false);
    world.destroy(*gone);
    step(6);
    EXPECT_EQ(pool().parked(), 1u);
    ASSERT_TRUE(hidden);
    hidden->set_active(true);
    step(20);
    EXPECT_EQ(pool().parked(), 1u) << "shown again, it is not parked later either";
    EXPECT_TRUE(hidden->active());
    expect_taken_in_order({kept});
}

// Heaps collected a few steps apart wait in one queue, the first leaving while the others
// still wait: each heap is parked whole.
TEST_F(GemParkingTest, HeapsInTurnAreEachParkedWhole) {
    std::vector<std::vector<engine::EntityRef>> heaps(3);
    for (std::size_t h = 0; h < heaps.size(); ++h) {
        for (std::size_t i = 0; i < 250 - 100 * h; ++i) heaps[h].push_back(gem());
        step(3);  // the heaps overlap in their waits
    }
    step(10);
    std::size_t all = 0;
    for (std::size_t h = 0; h < heaps.size(); ++h) {
        SCOPED_TRACE(h);
        all += heaps[h].size();
        for (const engine::EntityRef& g : heaps[h]) {
            ASSERT_TRUE(g);
            EXPECT_FALSE(g->active());
        }
    }
    EXPECT_EQ(pool().parked(), all);
    EXPECT_EQ(events.gems, static_cast<int>(all));
}

}  // namespace
