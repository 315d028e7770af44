// The game as a player meets it, on the real screens with only the platform faked: a fresh
// store, the boot screen, the main menu and its first-run defaults, a night played to
// daybreak and back to the menu, the stage gates, the settings surviving a restart, and the
// back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/platform/preference_map.h"
#include "engine/ui/selectable.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/frontend/test_scene.h"
#include "game/screens/battle_screens.h"
#include "tests/common/game_harness.h"
#include "tests/game/screens/run_recorder.h"

namespace {

namespace keys = game::keys;

class FrontFlow : public ::testing::Test {
protected:
    FrontFlow() {
        game::reset_process_statics();
        game::reset_ad_statics();
        game.services.settings.log_url = "http://log.test";
        game.services.settings.ad_app_id = "a1b2c3d4e5f6a7";
        game.services.settings.ad_key = "0123456789abcdef0123456789abcdef";
        game.services.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
        game.services.clock.set(engine::LocalDateTime{2026, 12, 25, 10, 0, 0});
    }

    bool shown(const std::string& name) { return game.world().find(name) != nullptr; }
    engine::Preferences& prefs() { return game.services.preferences; }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& t : game.services.toasts.shown()) out.push_back(t.text);
        return out;
    }
    int pings() {
        int n = 0;
        for (const auto& r : game.services.http.requests())
            n += r.url.find("/logstores/dau/track?") != std::string::npos;
        return n;
    }

    // Boot to the main menu as a player does: wait for the story, press start.
    void boot() {
        game.load(game::kBootScene);
        game.run(3.5);
        ASSERT_TRUE(game.press("startButton"));
        game.run(6.1);
        ASSERT_EQ(game.world().screen_name(), game::kMainScene);
    }

    test::GameHarness game;
};

TEST_F(FrontFlow, BootTypesTheStoryThenLoadsForSixSecondsAndOpensTheMenu) {
    game.load(game::kBootScene);
    EXPECT_FALSE(shown("startButton")) << "hidden until the story is complete";
    EXPECT_EQ(game.label("backGroundText"), "");
    game.run(1.0);
    const std::string part = game.label("backGroundText");
    EXPECT_FALSE(part.empty());
    game.run(2.5);
    ASSERT_TRUE(shown("startButton"));
    const std::string story = game.label("backGroundText");
    EXPECT_EQ(story.rfind(part, 0), 0u) << "typed from its start";
    EXPECT_NE(story.find('\n'), std::string::npos) << "paragraphs on lines of their own";

    ASSERT_TRUE(game.press("startButton"));
    EXPECT_EQ(game.label("startButton"), "加载中.");
    EXPECT_FALSE(game.press("startButton")) << "a second press cannot start a second load";
    const std::vector<std::string> dots = {"加载中..", "加载中...", "加载中."};
    for (const std::string& caption : dots) {
        game.run(1.02);  // a second of 1/60 s frames sums to a hair under 1 in floats
        EXPECT_EQ(game.label("startButton"), caption);
    }
    EXPECT_EQ(pings(), 1) << "the ping goes 2 s after start";
    EXPECT_TRUE(game.services.ads.initialised());
    game.run(3.1);
    EXPECT_EQ(game.world().screen_name(), game::kMainScene);
    EXPECT_EQ(pings(), 1);

    // Booting again in the same launch sends no second ping.
    boot();
    EXPECT_EQ(pings(), 1);
}

TEST_F(FrontFlow, AFreshStoreGetsItsDefaultsOnceAndANightPlayedComesBackToTheMenu) {
    boot();
    EXPECT_EQ(prefs().get_int(keys::kLQ), 1000);
    EXPECT_EQ(prefs().get_int(keys::kPlayerLevel), 5);
    EXPECT_EQ(prefs().get_int(keys::kNightLevel), 0);
    EXPECT_EQ(prefs().get_int(keys::kGlobalExpSpeedLevel), 0);
    EXPECT_EQ(prefs().get_string(keys::kNetWorkDate), "2023-01-01");
    EXPECT_EQ(prefs().get_string(keys::kNetWorkDateTalent), "2023-01-01");
    EXPECT_EQ(prefs().get_int(keys::kQDNums), 5);
    EXPECT_EQ(prefs().get_string(keys::kLocalTime), "00:00:00");
    EXPECT_EQ(prefs().get_int(keys::kEndlessSurviveTime), 5);
    EXPECT_EQ(prefs().get_string(keys::kBossReduceHp), "0");
    EXPECT_FALSE(prefs().has(keys::kTalentQDNums));
    EXPECT_FALSE(prefs().has(keys::kPlayerName));
    EXPECT_EQ(toasts(), std::vector<std::string>{"村子筹集了1000灵气送给了你，可到“修行”界面升级"});
    EXPECT_EQ(game.label("NightLevelText"), "第 1/15 夜");
    EXPECT_EQ(game.label("SpiritEnergyText"), "灵气：1000");

    // The stage gates at night 0.
    for (const char* locked : {"PreviousNightButton", "BossButton", "EndlessModeButton"})
        ASSERT_TRUE(game.press(locked));
    game.frame();
    EXPECT_EQ(game.world().screen_name(), game::kMainScene);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"村子筹集了1000灵气送给了你，可到“修行”界面升级",
                                                  "仙长尚未度过第一夜", "第十五夜之后开放",
                                                  "第三夜之后开放"}));

    // A cultivation level: 150 at level 5, the price of the next hit-point step.
    ASSERT_TRUE(game.press("PracticeButton"));
    ASSERT_TRUE(game.press("LevelUpButton"));
    EXPECT_EQ(prefs().get_int(keys::kPlayerLevel), 6);
    EXPECT_EQ(prefs().get_int(keys::kLQ), 850);
    ASSERT_TRUE(game.press("CultivationBackButton"));
    EXPECT_EQ(game.label("SpiritEnergyText"), "灵气：850");

    // A night to daybreak, taking the leftmost card of every offer.
    test::RunRecorder recorder(game.world());
    game.stack.context().set_events(&recorder);
    game.stack.context().invulnerable = true;
    ASSERT_TRUE(game.press("NextNightButton"));
    game.frame();
    ASSERT_EQ(game.world().screen_name(), game::kFirstScene);
    EXPECT_EQ(game::GlobalToolBox::gameMode, 0);
    EXPECT_EQ(game::GlobalToolBox::whichNight, 0);
    // Ten steps a frame, the most the World takes in one.
    engine::HeadlessRunner fast(game.world(), engine::RealSeconds{0.2f});
    fast.before_each_frame([this] {
        game.services.main_thread.drain();
        if (shown("levelUpPanel")) game.press("SkillButton0");
    });
    ASSERT_TRUE(fast.run_until([this] { return shown("LQPanel"); }, 600.0));
    const auto over = recorder.of("gameover");
    ASSERT_EQ(over.size(), 1u);
    const int reward = static_cast<int>(over[0].b);
    EXPECT_GT(reward, 0);
    EXPECT_EQ(prefs().get_int(keys::kNightLevel), 1);
    game.stack.context().set_events(nullptr);

    ASSERT_TRUE(game.press("LQBackButton"));
    game.frame();
    ASSERT_EQ(game.world().screen_name(), game::kMainScene);
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    EXPECT_EQ(game.label("NightLevelText"), "第 2/15 夜");
    EXPECT_EQ(game.label("SpiritEnergyText"), "灵气：" + std::to_string(850 + reward));
    EXPECT_EQ(toasts().size(), 4u) << "the defaults are written once: no second gift";

    // Night 1 unlocks the replay, which plays the night survived and leaves the count.
    ASSERT_TRUE(game.press("PreviousNightButton"));
    game.frame();
    EXPECT_EQ(game.world().screen_name(), game::kFirstScene);
    EXPECT_EQ(game::GlobalToolBox::whichNight, -1);
}

// The spring from the menu: the first visit's reset, five drinks a day a minute apart through
// the ad stand-in, the next day's reset, and a date moved back that neither locks nor refills.
TEST_F(FrontFlow, TheSpringGivesFiveDrinksADayAMinuteApart) {
    boot();
    const int lq0 = prefs().get_int(keys::kLQ);
    ASSERT_TRUE(game.press("QDButton"));
    EXPECT_EQ(game.label("isQDResetText"), "灵泉散发着香气（0/5）");
    EXPECT_EQ(game.label("gettableLQText"), "当前饮用可获取300灵气");
    auto drink = [this] {
        ASSERT_TRUE(game.press("DrinkButton"));
        game.frame();  // the stand-in's video plays to its end and closes
        game.frame();
    };
    drink();
    EXPECT_EQ(prefs().get_int(keys::kQDNums), 1);
    EXPECT_EQ(prefs().get_int(keys::kLQ), lq0 + 300);
    EXPECT_EQ(game.services.toasts.texts().back(), "获得灵气300");
    EXPECT_EQ(game.label("isQDResetText"), "灵泉正在汇集,可以先去屠魔哦（0:60）");
    game.services.clock.advance(15);
    game.frame();
    EXPECT_EQ(game.label("isQDResetText"), "灵泉正在汇集,可以先去屠魔哦（0:45）");
    ASSERT_TRUE(game.press("DrinkButton"));
    EXPECT_EQ(game.services.toasts.texts().back(), "灵泉正在汇集");
    for (int n = 2; n <= 5; ++n) {
        game.services.clock.advance(61);
        game.frame();
        drink();
        EXPECT_EQ(prefs().get_int(keys::kQDNums), n);
    }
    EXPECT_EQ(game.label("isQDResetText"), "灵泉已枯竭，请明日再来");
    EXPECT_EQ(prefs().get_int(keys::kLQ), lq0 + 5 * 300);
    game.services.clock.advance(120);
    ASSERT_TRUE(game.press("DrinkButton"));
    EXPECT_EQ(game.services.toasts.texts().back(), "灵泉已枯竭，请明日再来");

    auto reopen = [this] {
        ASSERT_TRUE(game.press("SpringBackButton"));
        ASSERT_TRUE(game.press("QDButton"));
        game.frame();
    };
    game.services.clock.set(engine::LocalDateTime{2026, 12, 26, 8, 0, 0});
    reopen();
    EXPECT_EQ(game.label("isQDResetText"), "灵泉散发着香气（0/5）");
    drink();
    // A year back: the count stands, and nothing is locked until next year.
    game.services.clock.set(engine::LocalDateTime{2025, 12, 26, 9, 0, 0});
    reopen();
    EXPECT_EQ(prefs().get_int(keys::kQDNums), 1);
    EXPECT_EQ(prefs().get_string(keys::kNetWorkDate), "2025-12-26");
    game.services.clock.set(engine::LocalDateTime{2025, 12, 27, 9, 0, 0});
    reopen();
    EXPECT_EQ(prefs().get_int(keys::kQDNums), 0);
    EXPECT_EQ(game.label("isQDResetText"), "灵泉散发着香气（0/5）");
}

TEST_F(FrontFlow, StagesOpenAtTheirNights) {
    struct Case {
        int night;
        const char* button;
        const char* opens;  // nullptr: refused
        int mode;
    };
    const Case cases[] = {
        {14, "BossButton", nullptr, 0},       {15, "BossButton", game::kBossScene, 2},
        {2, "EndlessModeButton", nullptr, 0}, {3, "EndlessModeButton", game::kEndlessScene, 1},
        {-7, "PreviousNightButton", nullptr, 0},  // a corrupt night is no night survived
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at night " + std::to_string(c.night));
        prefs().set_int(keys::kNightLevel, c.night);
        game::GlobalToolBox::gameMode = 0;
        game.load(game::kMainScene);
        ASSERT_TRUE(game.press(c.button));
        game.frame();
        EXPECT_EQ(game.world().screen_name(), c.opens ? c.opens : game::kMainScene);
        EXPECT_EQ(game::GlobalToolBox::gameMode, c.mode);
    }
}

TEST_F(FrontFlow, SettingsSurviveARestartAndSoundOffHoldsFromTheBoot) {
    boot();
    ASSERT_TRUE(game.press("SettingButton"));
    engine::Toggle* sound = game.find("soundEffectToggle").get<engine::Toggle>();
    engine::Toggle* five = game.find("fiveExpToggle").get<engine::Toggle>();
    ASSERT_TRUE(sound && five);
    EXPECT_TRUE(sound->is_on());
    EXPECT_FALSE(five->is_on()) << "absent reads 0: five-gem mode off";
    ASSERT_TRUE(sound->click());
    ASSERT_TRUE(five->click());
    EXPECT_EQ(prefs().get_int(keys::kIsSoundEffect), 1);
    EXPECT_EQ(prefs().get_int(keys::kIsFiveExp), 1);
    EXPECT_TRUE(game.stack.audio().muted());
    EXPECT_FALSE(game.stack.audio().paused()) << "muted, not paused";
    const engine::PreferenceMap saved = game.services.preferences.map();

    // A new launch with the same saved progress.
    test::GameHarness next;
    for (const auto& [key, value] : saved.values()) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            next.services.preferences.set_int(key, *i);
        else
            next.services.preferences.set_string(key, std::get<std::string>(value));
    }
    EXPECT_FALSE(next.stack.audio().muted());
    next.load(game::kBootScene);
    EXPECT_TRUE(next.stack.audio().muted()) << "before the first sound of the launch";
    next.load(game::kMainScene);
    ASSERT_TRUE(next.press("SettingButton"));
    EXPECT_FALSE(next.find("soundEffectToggle").get<engine::Toggle>()->is_on());
    EXPECT_TRUE(next.find("fiveExpToggle").get<engine::Toggle>()->is_on());
    EXPECT_TRUE(next.find("hitTextDisplayToggle").get<engine::Toggle>()->is_on());
    ASSERT_TRUE(next.find("soundEffectToggle").get<engine::Toggle>()->click());
    EXPECT_FALSE(next.stack.audio().muted());
}

TEST_F(FrontFlow, TheBackKeyClosesWhatIsOpenAndAsksBeforeQuitting) {
    game.load(game::kMainScene);
    auto back = [this] {
        game.world().input().press_back();
        game.frame();
    };
    ASSERT_TRUE(game.press("SettingButton"));
    back();
    EXPECT_FALSE(shown("SettingPanel"));
    EXPECT_TRUE(shown("mainPanel"));
    back();
    ASSERT_TRUE(shown("QuitPopup"));
    back();
    EXPECT_FALSE(shown("QuitPopup")) << "back again: no";
    back();
    // A press outside the question's card closes it, as "no".
    engine::PointerEvent outside;
    outside.canvas = engine::Vec2{540, 100};
    game.world().input().push_pointer(outside);
    game.frame();
    EXPECT_FALSE(shown("QuitPopup"));
    EXPECT_FALSE(game.world().quit_requested());
    back();
    ASSERT_TRUE(game.press("QuitConfirmButton"));
    EXPECT_TRUE(game.world().quit_requested());
}

// A paid ad bag cannot be thrown away by the back key any more than by a button: the panel
// stays until the bag is broken down or equipped.
TEST_F(FrontFlow, TheBackKeyKeepsTheTalentPanelWhileAPaidBagIsFull) {
    boot();
    ASSERT_TRUE(game.press("TalentButton"));
    ASSERT_TRUE(game.press("TalentPanelADButton"));
    ASSERT_TRUE(game.press("againTalentButton"));
    game.frame();  // the video plays and closes: a bag of "EndlessSurviveTime" (5) talents
    game.frame();
    EXPECT_EQ(prefs().get_int(keys::kTalentQDNums), 1);
    for (int i = 0; i < 2; ++i) {
        game.world().input().press_back();
        game.frame();
        EXPECT_TRUE(shown("MyTalentPanelMain"));
        EXPECT_EQ(game.services.toasts.texts().back(), "不要忘记分解不需要的天赋哦");
    }
    ASSERT_TRUE(game.press("ADBreakDownButton"));
    game.world().input().press_back();
    game.frame();
    EXPECT_FALSE(shown("MyTalentPanelMain"));
    EXPECT_TRUE(shown("mainPanel"));
}

}  // namespace
