/*
 * Checks the animator, which plays named clips and switches between them when bools match its
 * transitions. A test sets bools or calls play, then steps the world; transitions, clip time and
 * clip-end listeners are handled in those frames. A step is 0.02 s of game time, and the expected
 * times and frame counts follow from that. The later tests cover what happens to listeners and
 * playback when entities are cloned, destroyed, or hidden and shown again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"

namespace {

using engine::Animator;

class AnimatorTest : public test::RenderTest {
protected:
    Animator& anim = world.create("hero").add<Animator>();

    AnimatorTest() {
        // The first clip added becomes the default and starts playing; set_default_clip is not
        // called here.
        anim.add_clip("idle", 1.0f, true);
        anim.add_clip("run", 0.5f, true);
        anim.add_clip("attack", 0.1f, false);
        anim.add_transition("attacking", true, "attack");
        // The optional fourth argument is the clip a transition must start from. Without it, as
        // for attack above, the source is not restricted.
        anim.add_transition("moving", true, "run", "idle");
        anim.add_transition("moving", false, "idle", "run");
        anim.add_transition("attacking", false, "idle", "attack");
    }
};

TEST_F(AnimatorTest, TransitionsFollowBools) {
    struct Case {
        const char* param;
        bool value;
        const char* expect;
    };
    // One script: each line sets a bool, runs a frame, and reads the clip.
    const Case script[] = {
        {"moving", true, "run"},     {"moving", false, "idle"},    {"attacking", true, "attack"},
        {"moving", true, "attack"},  // run is only reachable from idle
        {"moving", false, "attack"}, {"attacking", false, "idle"}, {"unrelated", true, "idle"},
        {"moving", true, "run"},
    };
    EXPECT_EQ(anim.current_clip(), "idle");
    // State carries over from row to row, so the order matters. Clearing "moving" during attack
    // changes nothing, because that transition starts from run; only clearing "attacking" leads
    // back to idle.
    for (const Case& c : script) {
        SCOPED_TRACE(std::string(c.param) + "=" + (c.value ? "true" : "false"));
        anim.set_bool(c.param, c.value);
        step();
        EXPECT_EQ(anim.current_clip(), c.expect);
    }
    EXPECT_TRUE(anim.get_bool("moving"));
    // A bool that was never set reads as false.
    EXPECT_FALSE(anim.get_bool("never-set"));
}

TEST_F(AnimatorTest, EnteringAClipStartsItFromZeroAndLoopsWrap) {
    step(10);  // 0.2 s into idle
    anim.set_bool("moving", true);
    step();
    EXPECT_EQ(anim.current_clip(), "run");
    // The frame that makes the switch already advances the new clip by 0.02 s. Had idle's time
    // carried over, this would read 0.22.
    EXPECT_NEAR(anim.clip_time(), 0.02f, 1e-4f);
    step(29);  // 0.6 s into a 0.5 s loop
    EXPECT_NEAR(anim.clip_time(), 0.1f, 1e-3f);
    EXPECT_FALSE(anim.finished());
}

TEST_F(AnimatorTest, ClipEndFiresOncePerOneShotPlay) {
    int attack_ends = 0;
    int idle_ends = 0;
    anim.on_clip_end("attack", [&] { ++attack_ends; });
    anim.on_clip_end("idle", [&] { ++idle_ends; });

    anim.set_bool("attacking", true);
    step(3);  // 0.06 s of 0.1
    EXPECT_EQ(attack_ends, 0);
    step(20);  // long past the end: held at the last frame
    // "attacking" is still true, but that does not enter the clip again, so holding the bool gives
    // a single end.
    EXPECT_EQ(attack_ends, 1);
    EXPECT_TRUE(anim.finished());
    EXPECT_FLOAT_EQ(anim.clip_time(), 0.1f);

    // Calling play on the current, finished clip starts it over, so it reaches its end a second
    // time.
    ASSERT_TRUE(anim.play("attack"));
    step(20);
    EXPECT_EQ(attack_ends, 2);
    EXPECT_EQ(idle_ends, 0);  // a looping clip has no end
}

TEST_F(AnimatorTest, OneShotOfFiveStepsEndsOnTheFifthStep) {
    // 0.1 s is five 0.02 s frames; float sums must not push the end to a sixth.
    int ends = 0;
    anim.on_clip_end("attack", [&] { ++ends; });
    anim.set_bool("attacking", true);
    // The entering step counts as the first, so this reaches 0.08 s and the next step lands on 0.1
    // s.
    step(4);
    EXPECT_EQ(ends, 0);
    step();
    EXPECT_EQ(ends, 1);
}

TEST_F(AnimatorTest, ListenerMayChangeTheStateAndRemoveItself) {
    engine::ListenerId id = engine::kNoListener;
    int calls = 0;
    int later = 0;
    // The listener captures id by reference because the id is only known once on_clip_end returns.
    // It is read later, when the clip ends.
    id = anim.on_clip_end("attack", [&] {
        ++calls;
        anim.remove_listener(id);
        anim.on_clip_end("attack", [&] { ++later; });  // waits for the next end
        anim.set_bool("attacking", false);
    });
    anim.set_bool("attacking", true);
    step(10);
    EXPECT_EQ(anim.current_clip(), "idle");
    EXPECT_EQ(later, 0);
    anim.set_bool("attacking", true);
    step(10);
    // The first listener removed itself, so the second attack reaches only the one it added.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(later, 1);
}

TEST_F(AnimatorTest, StandsStillAtTimeScaleZero) {
    int ends = 0;
    anim.on_clip_end("attack", [&] { ++ends; });
    step(5);
    const float before = anim.clip_time();

    world.set_time_scale(0.0f);
    anim.set_bool("attacking", true);
    for (int i = 0; i < 50; ++i) world.frame(engine::RealSeconds{0.016f});
    // With game time stopped, transitions are not taken either: "attacking" is set, yet idle
    // stays.
    EXPECT_EQ(anim.current_clip(), "idle");
    EXPECT_FLOAT_EQ(anim.clip_time(), before);

    world.set_time_scale(1.0f);
    // The bool set during the stop is kept, so attack starts once time runs again and ends within
    // these 0.2 s.
    step(10);
    EXPECT_EQ(anim.current_clip(), "attack");
    EXPECT_EQ(ends, 1);
}

TEST_F(AnimatorTest, RefusesUnknownClips) {
    EXPECT_FALSE(anim.play("fly"));
    EXPECT_FALSE(anim.set_default_clip("fly"));
    EXPECT_FALSE(anim.add_transition("p", true, "fly"));
    // The source clip is checked as well as the target, so a misspelt name in either place is
    // refused.
    EXPECT_FALSE(anim.add_transition("p", true, "run", "fly"));
    EXPECT_EQ(anim.current_clip(), "idle");
    EXPECT_EQ(anim.default_clip(), "idle");
}

// Binds to its own entity's animator, as game behaviours do.
struct Dies : engine::Cloneable<Dies> {
    // Cloning copies the pointer, so every copy adds to the same counter.
    int* ended = nullptr;
    // Runs on the created copy, where entity() is that copy, so the listener is bound to the
    // copy's own animator.
    void on_create() override { entity().get<Animator>()->on_clip_end("die", *this, &Dies::done); }
    void done() { ++*ended; }
};

TEST_F(AnimatorTest, ClonesKeepClipsButBindTheirOwnListeners) {
    int template_calls = 0;
    int copy_ends = 0;
    auto t = world.create_template("enemy");
    auto& proto = world.prototype(t);
    auto& a = proto.add<Animator>();
    a.add_clip("walk", 1.0f, true);
    a.add_clip("die", 0.1f, false);
    a.add_transition("dead", true, "die");
    a.on_clip_end("die", [&] { ++template_calls; });  // points at the template: not copied
    proto.add<Dies>().ended = &copy_ends;

    auto& first = world.instantiate(t);
    auto& second = world.instantiate(t);
    first.get<Animator>()->set_bool("dead", true);
    second.get<Animator>()->set_bool("dead", true);
    step(10);
    EXPECT_EQ(first.get<Animator>()->current_clip(), "die");
    // One end from each copy, which shows that each bound its own listener.
    EXPECT_EQ(copy_ends, 2);
    EXPECT_EQ(template_calls, 0);
    // Bools set on the copies must not write through to the template.
    EXPECT_FALSE(world.prototype(t).get<Animator>()->get_bool("dead"));
}

TEST_F(AnimatorTest, OwnerBoundListenerIsSkippedOnceOwnerIsDestroyed) {
    struct Owner : engine::Cloneable<Owner> {
        int calls = 0;
        void hit() { ++calls; }
    };
    auto& owner_entity = world.create("owner");
    auto& owner = owner_entity.add<Owner>();
    anim.on_clip_end("attack", owner, &Owner::hit);
    anim.set_bool("attacking", true);
    step(10);
    // Read before the destroy below, after which this reference must not be used.
    EXPECT_EQ(owner.calls, 1);

    world.destroy(owner_entity);
    anim.play("attack");
    step(10);  // the owner's memory is gone after the first frame: must not be touched
    // Confirms that the clip did reach its end, so the dead owner's listener was really due and
    // was skipped.
    EXPECT_TRUE(anim.finished());
}

TEST_F(AnimatorTest, ShowingAgainRestartsAtTheDefaultClip) {
    anim.play("run");
    step(3);
    anim.entity().set_active(false);
    anim.entity().set_active(true);
    // No step runs in between, so it is the hiding and showing itself that resets the clip and its
    // time.
    EXPECT_EQ(anim.current_clip(), "idle");
    EXPECT_FLOAT_EQ(anim.clip_time(), 0.0f);
}

}  // namespace
