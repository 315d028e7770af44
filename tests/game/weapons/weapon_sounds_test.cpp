// Every weapon is heard, one sound per volley (the gourd and falling swords: one per sword),
// each with a clip the game ships, and the voices stay bounded however much is fired.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/scene/entity.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/weapon_03_gourd_swords.h"
#include "game/weapons/weapon_06_falling_swords.h"
#include "game/weapons/weapons.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using Event = engine::RecordingAudio::Event;

constexpr int kWeapons = 12;

// Every level: three projectiles 0.1 s apart, 0.5 s of life, 1 s pause; the orbit ring turns
// 120 degrees a second, so its swords are 1 s apart.
game::SwordDate record(int No) {
    return test::test_record(No, {.num = 3,
                                  .hit = 1.0f,
                                  .hit_step = 0.0f,
                                  .penetrate = 1,
                                  .speed = 120.0f,
                                  .holdTime = 0.5f,
                                  .cooldownYJH = 0.1f});
}

// The clip that weapon No is heard by: its volley clip, else its projectiles' own.
std::string heard_clip(int No) {
    if (No == 3) return std::string(game::kGourdSwordClip);
    if (No == 6) return std::string(game::kFallingSwordClip);
    return std::string(game::volley_clip(No));
}

class WeaponSoundsTest : public test::WeaponTest {
protected:
    WeaponSoundsTest() : WeaponTest(record, 1e9f) { game::arm_player(*player); }

    // Three targets on screen and within reach of the aimed sword.
    void three_enemies() {
        for (Vec2 at : {Vec2{1.0f, 1.0f}, Vec2{-1.0f, 2.0f}, Vec2{0.5f, -1.5f}})
            spawn<game::EnemyContorller>(pig, at);
    }
    int plays_of(const std::string& clip) const {
        int n = 0;
        for (const std::string& c : sound.played()) n += c == clip;
        return n;
    }
    // Voices of `clip` started and not stopped since.
    int live_voices_of(const std::string& clip) const {
        std::map<engine::VoiceId, std::string> live;
        for (const Event& e : sound.events()) {
            if (e.kind == Event::Kind::Play) live[e.voice] = e.clip;
            if (e.kind == Event::Kind::Stop) live.erase(e.voice);
        }
        int n = 0;
        for (const auto& [voice, c] : live) n += c == clip;
        return n;
    }
};

nlohmann::json shipped_clips() {
    std::ifstream in(std::string(VANTOREL_CONTENT_DIR) + "/sounds.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// All twelve are heard, each by its own clip, and every clip the code names ships as a
// one-shot.
TEST_F(WeaponSoundsTest, EveryWeaponHasItsOwnShippedClip) {
    const nlohmann::json clips = shipped_clips();
    ASSERT_TRUE(clips.is_object());
    std::vector<std::string> named;
    for (int No = 0; No < kWeapons; ++No) named.push_back(heard_clip(No));
    // The per-sword clips as the templates carry them, not as this test assumes them.
    for (engine::TemplateRef t : {player->sword_4_template, player->sword_2}) {
        const auto* source = world.prototype(t).get<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_NE(std::find(named.begin(), named.end(), source->clip()), named.end())
            << source->clip();
    }
    std::set<std::string> distinct;
    for (int No = 0; No < kWeapons; ++No) {
        const std::string& clip = named[std::size_t(No)];
        SCOPED_TRACE("weapon " + std::to_string(No) + " " + clip);
        ASSERT_FALSE(clip.empty());
        EXPECT_TRUE(distinct.insert(clip).second);
        ASSERT_TRUE(clips.contains(clip));
        EXPECT_FALSE(clips[clip].value("loop", false));
    }
    for (int No : {-1, kWeapons}) EXPECT_TRUE(game::volley_clip(No).empty());
}

struct VolleyCase {
    int No;
    int level;
    float cycle;     // seconds from one volley to the next
    int per_volley;  // plays of the weapon's clip per volley
};

void PrintTo(const VolleyCase& c, std::ostream* os) {
    *os << "weapon " << c.No << " level " << c.level;
}

class VolleySoundTest : public WeaponSoundsTest,
                        public ::testing::WithParamInterface<VolleyCase> {};

// Three volleys in two and a half cycles: each volley sounds once, however many projectiles
// it holds (the gourd and falling swords: once per sword, as each carries its own voice).
TEST_P(VolleySoundTest, EachVolleySoundsOnce) {
    const VolleyCase& c = GetParam();
    three_enemies();
    begin(c.No, c.level);
    const std::string clip = heard_clip(c.No);
    run_seconds(2.5f * c.cycle);
    EXPECT_EQ(plays_of(clip), 3 * c.per_volley);
    for (int other = 0; other < kWeapons; ++other) {
        if (heard_clip(other) == clip) continue;
        EXPECT_EQ(plays_of(heard_clip(other)), 0) << other;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllWeapons, VolleySoundTest,
    ::testing::Values(VolleyCase{0, 0, 1.0f, 1},   // a fan of three
                      VolleyCase{1, 0, 3.5f, 1},   // three orbit swords, 1 s apart
                      VolleyCase{2, 0, 1.0f, 1},   // one wave
                      VolleyCase{3, 0, 1.3f, 3},   // a sword per enemy
                      VolleyCase{4, 0, 1.0f, 1},   // one burst
                      VolleyCase{4, 4, 1.1f, 1},   // two bursts 0.1 s apart
                      VolleyCase{5, 0, 1.5f, 1},   // three bouncing swords
                      VolleyCase{6, 0, 1.3f, 3},   // a sword above each enemy
                      VolleyCase{7, 0, 1.5f, 1},   // three blades
                      VolleyCase{7, 4, 2.58f, 1},  // three pairs of blades, 0.36 s apart
                      VolleyCase{8, 0, 1.3f, 1},   // three volleys of four
                      VolleyCase{9, 0, 1.0f, 1},   // a ring of three
                      VolleyCase{10, 0, 1.3f, 1},  // three aimed swords
                      VolleyCase{10, 4, 1.8f, 1},  // a spiral of eighteen
                      VolleyCase{11, 0, 1.3f, 1}   // three rain swords
                      ));

// Evolved, the rain gourd becomes two that both sound, on one shared voice.
TEST_F(WeaponSoundsTest, EvolvedRainGourdsShareOneVoice) {
    begin(11, 4);
    const std::string clip(game::volley_clip(11));
    run_seconds(2.5f * 1.3f);
    EXPECT_EQ(plays_of(clip), 2 * 3);
    EXPECT_EQ(live_voices_of(clip), 1);
}

// Nothing launched, nothing heard: no target on screen, none within reach.
TEST_F(WeaponSoundsTest, CyclesThatLaunchNothingStaySilent) {
    spawn<game::EnemyContorller>(pig, Vec2{40.0f, 0.0f});  // off screen, out of reach
    for (int No : {3, 6, 10}) begin(No, 0);
    run_seconds(3.0f);
    for (int No : {3, 6, 10}) EXPECT_EQ(plays_of(heard_clip(No)), 0) << No;
}

// All twelve firing for seconds hold at most one volley voice each: a new volley cuts the
// last one instead of piling up.
TEST_F(WeaponSoundsTest, AllWeaponsTogetherKeepOneVoiceEach) {
    three_enemies();
    slot(8).probability = 1.0f;
    for (int No = 0; No < kWeapons; ++No) begin(No, No % 2 == 0 ? 4 : 0);
    run_seconds(6.0f);
    for (int No = 0; No < kWeapons; ++No) {
        if (game::volley_clip(No).empty()) continue;
        SCOPED_TRACE(No);
        const std::string clip(game::volley_clip(No));
        EXPECT_GE(plays_of(clip), 2);
        EXPECT_LE(live_voices_of(clip), 1);
    }
}

// With sound effects off the game pauses the audio: volleys are not heard, and turning sound
// back on starts the last volley of each weapon only, not a backlog.
TEST_F(WeaponSoundsTest, SoundOffSilencesTheVolleys) {
    three_enemies();
    audio.set_paused(true);
    for (int No = 0; No < kWeapons; ++No) begin(No, 0);
    run_seconds(4.0f);
    for (int No = 0; No < kWeapons; ++No) EXPECT_EQ(plays_of(heard_clip(No)), 0) << No;
    audio.set_paused(false);
    for (int No = 0; No < kWeapons; ++No) {
        if (game::volley_clip(No).empty()) continue;
        EXPECT_EQ(plays_of(std::string(game::volley_clip(No))), 1) << No;
    }
}

}  // namespace
