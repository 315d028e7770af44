// Routine timing on the fixed-step timeline, through behaviours as the game uses them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/world_fixture.h"
#include "engine/scene/world.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;
using engine::wait;

struct Waiter : engine::Cloneable<Waiter> {
    std::vector<std::int64_t> steps;  // step at each resume
    float seconds = 0.1f;
    int repeats = 3;
    RoutineHandle handle;

    Routine loop() {
        for (int i = 0; i < repeats; ++i) {
            co_await wait(engine::GameSeconds{seconds});
            steps.push_back(world().step_count());
        }
    }
    void go() { handle = start(loop()); }
};

class RoutineTest : public test::WorldTest {
protected:
    Waiter& make(float seconds, int repeats) {
        auto& w = world.create("w").add<Waiter>();
        w.seconds = seconds;
        w.repeats = repeats;
        w.go();
        return w;
    }
};

TEST_F(RoutineTest, WaitsResumeAtFirstStepAtOrAfterExactTarget) {
    struct Case {
        float seconds;
        std::vector<std::int64_t> steps;
    };
    // Targets accumulate exactly (0.03, 0.06, 0.09 ...), so no drift from rounding.
    const Case cases[] = {
        {0.1f, {5, 10, 15}},
        {0.03f, {2, 3, 5, 6}},
        {0.02f, {1, 2, 3}},
        {0.0f, {1, 2, 3}},     // a zero wait lets one step pass
        {-1.0f, {1, 2, 3}},    // negative counts as zero
        // A routine never resumes twice in one step: the third wait of 0.011 s is due in
        // step 2 already, so it resumes in step 3 and counts on from there.
        {0.011f, {1, 2, 3, 4}},
        {6.0f, {300, 600}},  // beyond the scheduler's near-term wheel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.seconds);
        engine::World w(1);
        auto& r = w.create().add<Waiter>();
        r.seconds = c.seconds;
        r.repeats = static_cast<int>(c.steps.size());
        r.go();
        for (int i = 0; i < 600; ++i) w.frame(engine::RealSeconds{0.02f});
        EXPECT_EQ(r.steps, c.steps);
    }
}

// Runs a list of waits in turn and notes "name@step" at each resume.
struct Script : engine::Cloneable<Script> {
    std::string name;
    std::vector<engine::WaitAwaiter> waits;
    std::vector<std::string>* log = nullptr;

    Routine run() {
        for (const engine::WaitAwaiter& w : waits) {
            co_await w;
            log->push_back(name + "@" + std::to_string(world().step_count()));
        }
    }
};

engine::WaitAwaiter secs(float s) {
    return wait(engine::GameSeconds{s});
}

// Starts a Script on a new entity named `name`.
void start_script(engine::World& w, const char* name, std::vector<engine::WaitAwaiter> waits,
                  std::vector<std::string>& log) {
    auto& s = w.create(name).add<Script>();
    s.name = name;
    s.waits = std::move(waits);
    s.log = &log;
    s.start(s.run());
}

void run_steps(engine::World& w, int steps) {
    for (int i = 0; i < steps; ++i) w.frame(engine::RealSeconds{engine::kFixedStep});
}

// A wait counts from the step its routine really resumed in once that is a whole step past
// the target (zero waits, next_step): counting from the old target would bring the next
// wait due too early, as if the passed steps had been waited already.
TEST_F(RoutineTest, AWaitAfterAZeroWaitCountsFromTheStepItResumedIn) {
    struct Case {
        const char* what;
        std::vector<engine::WaitAwaiter> waits;
        std::vector<std::string> steps;
    };
    const auto zeros_then = [](int zeros, engine::WaitAwaiter last) {
        std::vector<engine::WaitAwaiter> w(static_cast<std::size_t>(zeros), secs(0.0f));
        w.push_back(last);
        return w;
    };
    const Case cases[] = {
        {"ten zero waits, then 0.1 s",
         zeros_then(10, secs(0.1f)),
         {"s@1", "s@2", "s@3", "s@4", "s@5", "s@6", "s@7", "s@8", "s@9", "s@10", "s@15"}},
        {"one zero wait, then 0.03 s twice",
         {secs(0.0f), secs(0.03f), secs(0.03f)},
         {"s@1", "s@3", "s@4"}},
        {"next_step three times, then 0.1 s",
         {engine::next_step(), engine::next_step(), engine::next_step(), secs(0.1f)},
         {"s@1", "s@2", "s@3", "s@8"}},
        // Under a step past its target the wait keeps its exact target: no drift.
        {"0.03 s, then 0.03 s", {secs(0.03f), secs(0.03f)}, {"s@2", "s@3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World w(1);
        std::vector<std::string> steps;
        start_script(w, "s", c.waits, steps);
        run_steps(w, 40);
        EXPECT_EQ(steps, c.steps);
    }
}

// Routines due in one step resume in the order they were started, whichever of them
// suspended into that step first, wherever their slot in the scheduler is, and whether
// their wait went through the far-off heap or not.
TEST_F(RoutineTest, RoutinesDueTogetherResumeInStartOrder) {
    struct Start {
        const char* name;
        std::vector<engine::WaitAwaiter> waits;
        const char* stop_first = nullptr;  // stops this earlier one, whose slot it then takes
    };
    struct Case {
        const char* what;
        std::vector<Start> starts;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"the first started suspends into the shared step last",
         {{"a", {secs(0.04f), secs(0.06f)}}, {"b", {secs(0.1f)}}, {"c", {secs(0.1f)}}},
         {"a@2", "a@5", "b@5", "c@5"}},
        {"a later start takes the slot of one started before",
         {{"gone", {secs(0.1f)}}, {"a", {secs(0.1f)}}, {"b", {secs(0.1f)}, "gone"}},
         {"a@5", "b@5"}},
        {"a far wait and a near one land in the same step",
         {{"a", {secs(1.0f), secs(5.0f)}}, {"b", {secs(6.0f)}}},
         {"a@50", "a@300", "b@300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World w(1);
        std::vector<std::string> got;
        for (const Start& st : c.starts) {
            if (st.stop_first) w.find(st.stop_first)->get<Script>()->stop_all_routines();
            start_script(w, st.name, st.waits, got);
        }
        run_steps(w, 320);
        EXPECT_EQ(got, c.log);
    }
}

// A wait or a timed destroy longer than the timeline can count saturates: it never comes
// due, rather than wrapping round to the next step. NaN counts as zero, like a negative.
TEST_F(RoutineTest, WaitsAndDelaysPastTheTimelineNeverComeDue) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float seconds;
        std::vector<std::string> resumes;  // within 400 steps
        bool destroyed;                    // by destroy(e, seconds) within 400 steps
    };
    const Case cases[] = {
        {"1e38 s", 1e38f, {}, false},
        {"the largest float", FLT_MAX, {}, false},
        {"infinity", kInf, {}, false},
        {"a million years", 3.2e13f, {}, false},
        {"NaN", std::nanf(""), {"s@1"}, true},
        {"minus infinity", -kInf, {"s@1"}, true},
        {"7 s, past the near-term wheel", 7.0f, {"s@350"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World w(1);
        std::vector<std::string> resumes;
        start_script(w, "s", {secs(c.seconds)}, resumes);
        engine::EntityRef doomed = w.create().ref();
        w.destroy(*doomed.get(), engine::GameSeconds{c.seconds});
        run_steps(w, 400);
        EXPECT_EQ(resumes, c.resumes);
        EXPECT_EQ(!doomed, c.destroyed);
    }
}

TEST_F(RoutineTest, StartRunsSynchronouslyToFirstWait) {
    struct Sync : engine::Cloneable<Sync> {
        int before = 0, after = 0;
        Routine r() {
            ++before;
            co_await wait(engine::GameSeconds{0.0f});
            ++after;
        }
    };
    auto& s = world.create().add<Sync>();
    RoutineHandle h = s.start(s.r());
    EXPECT_EQ(s.before, 1);
    EXPECT_EQ(s.after, 0);
    EXPECT_TRUE(s.is_running(h));
    step();
    EXPECT_EQ(s.after, 1);
    EXPECT_FALSE(s.is_running(h));
}

TEST_F(RoutineTest, RoutineThatNeverWaitsGivesEmptyHandle) {
    struct Now : engine::Cloneable<Now> {
        int ran = 0;
        Routine r() {
            ++ran;
            co_return;
        }
    };
    auto& n = world.create().add<Now>();
    RoutineHandle h = n.start(n.r());
    EXPECT_EQ(n.ran, 1);
    EXPECT_FALSE(h);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesWaitsButNotFrames) {
    struct Counter : engine::Cloneable<Counter> {
        int frames = 0;
        float last_delta = -1.0f;
        void on_frame() override {
            ++frames;
            last_delta = world().frame_delta().value;
        }
    };
    Waiter& r = make(0.1f, 2);
    auto& c = r.entity().add<Counter>();
    step(3);
    world.set_time_scale(0.0f);
    for (int i = 0; i < 100; ++i) world.frame(engine::RealSeconds{1.0f / 60});
    EXPECT_TRUE(r.steps.empty());
    EXPECT_EQ(world.step_count(), 3);
    EXPECT_EQ(c.frames, 103);
    EXPECT_EQ(c.last_delta, 0.0f);
    world.set_time_scale(1.0f);
    step(2);
    EXPECT_EQ(r.steps, (std::vector<std::int64_t>{5}));
}

TEST_F(RoutineTest, HalfScaleTakesTwiceTheRealTime) {
    Waiter& r = make(0.1f, 1);
    world.set_time_scale(0.5f);
    step(9);
    EXPECT_TRUE(r.steps.empty());
    step(1);
    EXPECT_EQ(r.steps.size(), 1u);
}

TEST_F(RoutineTest, SameStepsAtAnyFrameRate) {
    auto run = [](float dt) {
        engine::World w(1);
        auto& r = w.create().add<Waiter>();
        r.seconds = 0.07f;
        r.repeats = 6;
        r.go();
        while (w.game_time() < 1.0) w.frame(engine::RealSeconds{dt});
        return r.steps;
    };
    auto at60 = run(1.0f / 60);
    EXPECT_EQ(at60.size(), 6u);
    EXPECT_EQ(run(1.0f / 144), at60);
    EXPECT_EQ(run(1.0f / 30), at60);
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
    Waiter& a = make(0.02f, 100);
    Waiter& b = make(0.02f, 100);
    step(2);
    a.stop(a.handle);
    EXPECT_FALSE(a.is_running(a.handle));
    b.stop_all_routines();
    step(3);
    EXPECT_EQ(a.steps.size(), 2u);
    EXPECT_EQ(b.steps.size(), 2u);
    EXPECT_EQ(world.scheduler().live_routines(), 0u);
}

TEST_F(RoutineTest, RoutinesEndWithTheirEntity) {
    Waiter& r = make(0.02f, 100);
    engine::Entity& e = r.entity();
    step(2);
    world.destroy(e);
    EXPECT_EQ(world.scheduler().live_routines(), 0u);
    step(3);  // r is freed: under ASan a resume touching it would fail here
    EXPECT_EQ(world.entity_count(), 0u);
}

TEST_F(RoutineTest, RoutineDestroyingItsOwnEntityEndsAtItsNextWait) {
    struct Suicide : engine::Cloneable<Suicide> {
        int* after = nullptr;
        Routine r() {
            co_await wait(engine::GameSeconds{0.02f});
            world().destroy(entity());
            co_await wait(engine::GameSeconds{0.02f});
            ++*after;
        }
    };
    int after = 0;
    auto& s = world.create().add<Suicide>();
    s.after = &after;
    s.start(s.r());
    step(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(world.scheduler().live_routines(), 0u);
}

TEST_F(RoutineTest, DeactivatingStopsRoutinesAndRefusesNewOnes) {
    Waiter& r = make(0.02f, 100);
    step(1);
    r.entity().set_active(false);
    step(2);
    EXPECT_EQ(r.steps.size(), 1u);
    r.go();
    EXPECT_FALSE(r.handle);
    r.entity().set_active(true);
    r.go();
    step(1);
    EXPECT_EQ(r.steps.size(), 2u);
}

TEST_F(RoutineTest, SteadyWaitingAllocatesNoFrames) {
    for (int i = 0; i < 50; ++i) make(0.04f, 1000);
    step(3);
    auto before = engine::frame_pool::stats();
    step(100);
    EXPECT_EQ(engine::frame_pool::stats().heap_allocations, before.heap_allocations);
}

}  // namespace
