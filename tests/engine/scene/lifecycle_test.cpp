/*
 * Pins down the order in which a behaviour's lifecycle calls run, and how real time turns into
 * frames and fixed steps. Most order tests instantiate a template whose prototype carries a
 * Recorder and compare the whole log, so an extra call fails as surely as a missing one. The
 * timing tests drive world.frame() directly with real seconds.
 */
#include <gtest/gtest.h>

#include "common/world_fixture.h"
#include "recorder.h"

namespace {

using Log = std::vector<std::string>;
using test::Recorder;

class Lifecycle : public test::WorldTest {
protected:
    // The Recorder is wired on the prototype, and copies take its log and id with them. That is
    // why an instance's create and show calls are recorded, which wiring after add() on a live
    // entity would miss.
    engine::TemplateRef make_template(const char* id) {
        auto t = world.create_template(id);
        auto& r = world.prototype(t).add<Recorder>();
        r.log = &log;
        r.id = id;
        return t;
    }
};

// create and show run inside instantiate(), but start waits for the frame, so a creator can still
// hand over data in between.
TEST_F(Lifecycle, CreationThenCreatorsCallsThenStartThenFrameThenStep) {
    auto t = make_template("a");
    auto& e = world.instantiate(t);
    e.get<Recorder>()->SetData();
    step();
    EXPECT_EQ(log, (Log{"a:create", "a:show", "a:SetData", "a:start", "a:frame", "a:step"}));
}

TEST_F(Lifecycle, PrototypeRunsNothing) {
    make_template("a");
    step(3);
    EXPECT_TRUE(log.empty());
}

TEST_F(Lifecycle, CreatedDuringStepStartsBeforeItsFirstStepNotInTheSameStep) {
    struct Spawner : engine::Cloneable<Spawner> {
        engine::TemplateRef t;
        Log* log = nullptr;
        bool done = false;
        void on_step() override {
            if (done) return;
            done = true;
            // create and show run within this call, so they are logged before "spawned". The new
            // copy's start, frame and step all wait for the next frame.
            world().instantiate(t).get<Recorder>()->SetData();
            log->push_back("spawned");
        }
    };
    auto t = make_template("b");
    auto& s = world.create().add<Spawner>();
    s.t = t;
    s.log = &log;
    step();
    EXPECT_EQ(log, (Log{"b:create", "b:show", "b:SetData", "spawned"}));
    step();
    EXPECT_EQ(log, (Log{"b:create", "b:show", "b:SetData", "spawned", "b:start", "b:frame",
                        "b:step"}));
}

TEST_F(Lifecycle, HideShowAndDestroyOrder) {
    auto& e = world.instantiate(make_template("a"));
    step();
    log.clear();
    e.set_active(false);
    // A frame while hidden must log nothing. Switching the entity or only the behaviour off and on
    // gives the same hide and show pair, and destroying a shown one hides it first.
    step();
    e.set_active(true);
    e.get<Recorder>()->set_enabled(false);
    e.get<Recorder>()->set_enabled(true);
    world.destroy(e);
    step();
    EXPECT_EQ(log, (Log{"a:hide", "a:show", "a:hide", "a:show", "a:hide", "a:destroy"}));
}

TEST_F(Lifecycle, InactiveParentHidesChildrenAndTemplateCanStartHidden) {
    auto t = world.create_template("p");
    auto& proto = world.prototype(t);
    auto& child = proto.create_child("c");
    auto& r = child.add<Recorder>();
    r.log = &log;
    r.id = "c";
    // Only the parent is off; the child's own flag stays on. The copy is still created, but its
    // show and start wait until the parent is switched on.
    proto.set_active(false);
    auto& e = world.instantiate(t);
    step();
    EXPECT_EQ(log, (Log{"c:create"}));
    EXPECT_FALSE(e.find_child("c")->active());
    EXPECT_TRUE(e.find_child("c")->active_self());
    e.set_active(true);
    step();
    EXPECT_EQ(log, (Log{"c:create", "c:show", "c:start", "c:frame", "c:step"}));
}

TEST_F(Lifecycle, BuildScopeDefersCreationUntilWiringIsDone) {
    struct NeedsPeer : engine::Cloneable<NeedsPeer> {
        engine::Entity* peer = nullptr;
        bool saw_peer = false;
        void on_create() override { saw_peer = peer != nullptr; }
    };
    NeedsPeer* n = nullptr;
    {
        engine::World::BuildScope scope(world);
        auto& a = world.create("a");
        n = &a.add<NeedsPeer>();
        // The peer is set after add(). Without the scope, on_create would already have run with a
        // null peer; with it, the call comes when the scope closes.
        n->peer = &world.create("b");
        EXPECT_FALSE(n->saw_peer);
    }
    EXPECT_TRUE(n->saw_peer);
}

TEST_F(Lifecycle, FramesRunAtScaleZeroButStepsDoNot) {
    auto& e = world.instantiate(make_template("a"));
    (void)e;
    world.set_time_scale(0.0f);
    world.frame(engine::RealSeconds{0.1f});
    EXPECT_EQ(log, (Log{"a:create", "a:show", "a:start", "a:frame"}));
}

// Sixty frames of 1/60 s make one second, which is 50 steps of 0.02 s. A frame is shorter than a
// step, so some frames run none and the remainder has to carry over.
TEST_F(Lifecycle, ManySmallFramesAccumulateIntoSteps) {
    int steps = 0;
    struct Count : engine::Cloneable<Count> {
        int* n = nullptr;
        void on_step() override { ++*n; }
    };
    world.create().add<Count>().n = &steps;
    for (int i = 0; i < 60; ++i) world.frame(engine::RealSeconds{1.0f / 60});
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(world.step_count(), 50);
}

// One second would need 50 steps, but only 5 may run. Interpolation must stay below 1 despite the
// time left unrun.
TEST_F(Lifecycle, SlowFrameIsCappedNotSpiralled) {
    world.set_max_steps_per_frame(5);
    world.frame(engine::RealSeconds{1.0f});
    EXPECT_EQ(world.step_count(), 5);
    EXPECT_LT(world.interpolation(), 1.0f);
}

}  // namespace
