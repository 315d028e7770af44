#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/audio/sdl_audio_output.h"

namespace {

using engine::kNoVoice;
using engine::SdlAudioOutput;
using engine::VoiceId;

engine::SoundBank test_bank() {
    // "long" outlasts any test, so a one-shot stays busy until we stop or replace it.
    const char* text = R"({
        "beep": {"wave": "sine", "frequency": 660, "duration": 0.05},
        "long": {"wave": "sine", "frequency": 220, "duration": 20},
        "music": {"wave": "triangle", "frequency": 110, "duration": 0.5, "loop": true}
    })";
    std::string error;
    auto bank = engine::parse_sound_bank(text, error);
    EXPECT_TRUE(bank) << error;
    return bank ? *bank : engine::SoundBank{};
}

// Runs the real mixer on SDL's dummy driver: it consumes audio without a sound card.
class SdlAudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        out = std::make_unique<SdlAudioOutput>(
            test_bank(), [this](std::string_view line) { log.emplace_back(line); });
        if (!out->ok()) GTEST_SKIP() << "no dummy audio driver: " << log.at(0);
    }

    std::vector<std::string> log;
    std::unique_ptr<SdlAudioOutput> out;
};

TEST_F(SdlAudioOutputTest, AVoicePlaysUntilStopped) {
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(out->has_clip("beep"));
    const VoiceId v = out->play("beep", 1.0f, true);
    ASSERT_NE(v, kNoVoice);
    EXPECT_TRUE(out->playing(v));
    out->set_volume(v, 0.3f);
    out->stop(v);
    EXPECT_FALSE(out->playing(v));
    out->stop(v);  // twice is harmless
    EXPECT_FALSE(out->playing(kNoVoice));
}

TEST_F(SdlAudioOutputTest, AStaleVoiceNeverControlsItsChannelsNextSound) {
    const VoiceId old_voice = out->play("music", 1.0f, false);
    ASSERT_NE(old_voice, kNoVoice);
    out->stop(old_voice);
    // The freed channel is the first free one, so the next voice takes it.
    const VoiceId next = out->play("music", 1.0f, false);
    ASSERT_NE(next, kNoVoice);
    EXPECT_NE(next, old_voice);
    EXPECT_FALSE(out->playing(old_voice));
    out->stop(old_voice);
    EXPECT_TRUE(out->playing(next));
}

TEST_F(SdlAudioOutputTest, UnknownClipsAreRefusedAndLoggedOnce) {
    EXPECT_EQ(out->play("nope", 1.0f, false), kNoVoice);
    EXPECT_EQ(out->play("nope", 1.0f, false), kNoVoice);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("nope"), std::string::npos);
}

TEST_F(SdlAudioOutputTest, WhenAllVoicesAreBusyTheOldestOneShotMakesWay) {
    // Frozen, so no one-shot can end on its own while we count.
    out->pause_all();
    const VoiceId oldest = out->play("long", 1.0f, false);
    const VoiceId newer = out->play("long", 1.0f, false);
    std::vector<VoiceId> loops;
    for (int i = 2; i < SdlAudioOutput::kVoices; ++i) {
        loops.push_back(out->play("long", 1.0f, true));
    }
    for (VoiceId v : loops) ASSERT_NE(v, kNoVoice);

    const VoiceId taker = out->play("beep", 1.0f, false);
    ASSERT_NE(taker, kNoVoice);
    EXPECT_FALSE(out->playing(oldest));
    EXPECT_TRUE(out->playing(newer));
    EXPECT_TRUE(out->playing(taker));

    // Loops are never cut: with only loops left, a new sound is refused.
    out->stop(newer);
    out->stop(taker);
    loops.push_back(out->play("music", 1.0f, false));  // loops by its own flag
    loops.push_back(out->play("long", 1.0f, true));
    EXPECT_EQ(out->play("beep", 1.0f, false), kNoVoice);
    out->resume_all();
    for (VoiceId v : loops) EXPECT_TRUE(out->playing(v));
}

TEST(SdlAudioOutputNoDevice, EverythingIsASilentNoOp) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::vector<std::string> log;
    SdlAudioOutput out(test_bank(), [&](std::string_view line) { log.emplace_back(line); });
    EXPECT_FALSE(out.ok());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(out.play("beep", 1.0f, false), kNoVoice);
    EXPECT_EQ(out.play("nope", 1.0f, true), kNoVoice);
    out.pause_all();
    out.resume_all();
    for (VoiceId v : {kNoVoice, VoiceId{1}, VoiceId{33}, ~VoiceId{0}}) {
        out.set_volume(v, 1.0f);
        out.stop(v);
        EXPECT_FALSE(out.playing(v));
    }
    EXPECT_EQ(log.size(), 1u);
    // Without a log callback it is just as quiet.
    SdlAudioOutput unlogged(test_bank());
    EXPECT_EQ(unlogged.play("beep", 1.0f, false), kNoVoice);
}

TEST(SdlAudioOutputVolume, MapsOntoTheMixersRange) {
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{0.0f, 0},  {1.0f, 128}, {0.5f, 64}, {0.25f, 32},
                          {-1.0f, 0}, {3.0f, 128}, {NAN, 0},   {INFINITY, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(engine::to_mixer_volume(c.in), c.out);
    }
}

}  // namespace
