#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/scene/world.h"

namespace {

using engine::AudioSource;
using Kind = engine::RecordingAudio::Event::Kind;
using Clips = std::vector<std::string>;

class AudioTest : public ::testing::Test {
protected:
    // Before the world: sources stop their voices while the world tears down.
    engine::RecordingAudio out;
    engine::AudioSystem audio{&out};
    engine::World world{5};

    AudioTest() { world.add_system(audio); }

    AudioSource& source(const char* clip, bool loop = false) {
        return world.create(clip).add<AudioSource>(clip, 1.0f, loop);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::RealSeconds{engine::kFixedStep});
    }
    // Frames that pass no game time.
    void frozen_frames(int n) {
        world.set_time_scale(0.0f);
        for (int i = 0; i < n; ++i) world.frame(engine::RealSeconds{0.016f});
        world.set_time_scale(1.0f);
    }
};

TEST_F(AudioTest, DelayedPlayCountsOnlyRunningGameTime) {
    struct Case {
        const char* name;
        int steps_before;    // steps between play_delayed and the hold
        bool pause_audio;    // the hold is the global pause (else time scale 0)
        int steps_to_start;  // steps after the hold until it must have started
    };
    // 0.1 s is five steps however it is split around the hold.
    const Case cases[] = {
        {"no hold", 0, false, 5},
        {"time scale 0 after two steps", 2, false, 3},
        {"audio paused after two steps", 2, true, 3},
        {"audio paused at once", 0, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = source("door");
        out.clear_events();
        ASSERT_TRUE(s.play_delayed(0.1f));
        EXPECT_TRUE(s.is_playing());
        EXPECT_TRUE(s.is_scheduled());
        step(c.steps_before);
        if (c.pause_audio) {
            audio.set_paused(true);
            step(20);  // game time runs, the audio does not
            audio.set_paused(false);
        } else {
            frozen_frames(40);
        }
        EXPECT_EQ(out.played(), Clips{});
        step(c.steps_to_start - 1);
        EXPECT_EQ(out.played(), Clips{}) << "started early";
        step();
        EXPECT_EQ(out.played(), Clips{"door"});
        EXPECT_FALSE(s.is_scheduled());
        world.destroy(s.entity());
    }
}

// The step counts down only the sources that wait: the ones destroyed, stopped or asked
// again while waiting must neither play on their old time nor be touched once freed.
TEST_F(AudioTest, WaitingSourcesStartOnTimeInTheOrderAsked) {
    auto& late = source("late");
    auto& gone = source("gone");
    auto& again = source("again");
    auto& first = source("first");
    late.play_delayed(0.1f);
    gone.play_delayed(0.04f);
    again.play_delayed(0.04f);
    first.play_delayed(0.04f);
    world.destroy(gone.entity());
    again.play_delayed(0.1f);  // asked again: the later time holds, and it plays once
    step(2);
    EXPECT_EQ(out.played(), Clips{"first"});
    step(2);
    EXPECT_EQ(out.played(), Clips{"first"});
    step();
    EXPECT_EQ(out.played(), (Clips{"first", "late", "again"}));
    step(50);
    EXPECT_EQ(out.played(), (Clips{"first", "late", "again"}));
    EXPECT_FALSE(late.is_scheduled());
    EXPECT_FALSE(again.is_scheduled());
}

TEST_F(AudioTest, GlobalPauseFreezesVoicesAndHoldsNewStarts) {
    auto& music = source("music", true);
    auto& click = source("click");
    music.play();
    audio.set_paused(true);
    EXPECT_TRUE(out.paused());
    EXPECT_TRUE(click.play());  // accepted, but nothing starts while paused
    EXPECT_EQ(audio.play_one_shot("boom"), engine::kNoVoice);  // dropped, not queued
    EXPECT_EQ(out.played(), Clips{"music"});
    EXPECT_TRUE(click.is_playing());

    audio.set_paused(false);
    EXPECT_FALSE(out.paused());
    EXPECT_EQ(out.played(), (Clips{"music", "click"}));
    // Resume first, so the held start is not itself frozen.
    std::vector<Kind> kinds;
    for (const auto& e : out.events()) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Play, Kind::PauseAll, Kind::ResumeAll, Kind::Play}));
    EXPECT_TRUE(music.is_playing());
}

// The sound setting's off: unlike the pause, nothing is held back for a burst at the end,
// and a loop keeps playing silently so it is in its place when the sound comes back.
TEST_F(AudioTest, MuteSilencesWithoutQueueingAndRestoresEachVolume) {
    auto& music = source("music", true);
    music.set_volume(0.5f);
    music.play();
    audio.set_muted(true);
    EXPECT_EQ(out.events().back().kind, Kind::SetVolume);
    EXPECT_FLOAT_EQ(out.events().back().volume, 0.0f);
    auto& click = source("click");
    EXPECT_TRUE(click.play());
    EXPECT_FLOAT_EQ(out.events().back().volume, 0.0f) << "started silent, not held";
    EXPECT_EQ(audio.play_one_shot("boom"), engine::kNoVoice);
    music.set_volume(0.8f);
    EXPECT_FLOAT_EQ(out.events().back().volume, 0.0f) << "a volume change stays silent";
    EXPECT_FALSE(out.paused());

    out.finish(click.voice());
    out.clear_events();
    audio.set_muted(false);
    ASSERT_EQ(out.events().size(), 1u) << "only the playing loop is touched, nothing starts";
    EXPECT_EQ(out.events()[0].kind, Kind::SetVolume);
    EXPECT_EQ(out.events()[0].voice, music.voice());
    EXPECT_FLOAT_EQ(out.events()[0].volume, 0.8f);
}

TEST_F(AudioTest, PlayRestartsAndStopOrHidingEndsTheVoice) {
    auto& s = source("engine", true);
    s.play();
    const engine::VoiceId first = s.voice();
    s.play();
    EXPECT_NE(s.voice(), first);
    EXPECT_FALSE(out.playing(first));
    EXPECT_EQ(out.voices_playing(), 1u);

    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(out.voices_playing(), 0u);

    s.play_delayed(1.0f);
    s.stop();  // cancels the pending start
    step(60);
    EXPECT_EQ(out.played(), (Clips{"engine", "engine"}));

    s.play();
    s.entity().set_active(false);
    EXPECT_EQ(out.voices_playing(), 0u);
    EXPECT_FALSE(s.play()) << "an inactive source is refused";
    s.entity().set_active(true);
    s.play();
    world.destroy(s.entity());
    EXPECT_EQ(out.voices_playing(), 0u);
}

TEST_F(AudioTest, OneShotEndsWhenTheOutputSaysSo) {
    auto& s = source("jump");
    s.play();
    EXPECT_TRUE(s.is_playing());
    out.finish(s.voice());
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, PlayOnShowAndVolume) {
    auto t = world.create_template("coin");
    auto& proto = world.prototype(t).add<AudioSource>("pickup", 0.5f);
    proto.set_play_on_show(true);
    proto.set_volume(3.0f);  // clamped
    auto& copy = *world.instantiate(t).get<AudioSource>();
    ASSERT_EQ(out.events().size(), 1u);
    EXPECT_EQ(out.events()[0].clip, "pickup");
    EXPECT_FLOAT_EQ(out.events()[0].volume, 1.0f);

    copy.set_volume(-1.0f);
    EXPECT_EQ(out.events().back().kind, Kind::SetVolume);
    EXPECT_FLOAT_EQ(out.events().back().volume, 0.0f);
}

TEST_F(AudioTest, WithoutAnOutputNothingPlays) {
    audio.set_output(nullptr);
    auto& s = source("x");
    EXPECT_TRUE(s.play());
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(audio.play_one_shot("y"), engine::kNoVoice);
}

}  // namespace
