// The spirit spring as the player meets it: the daily reset when the panel is shown, the
// reward, a drink through the real ad broker and the fake SDK, the minute's countdown, the
// fifth drink, midnight, and the device clock or date moved back.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "common/readability.h"
#include "engine/platform/clock.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/saved_keys.h"
#include "game/meta/main_panels_screen.h"
#include "game/meta/spirit_spring.h"

namespace {

namespace keys = game::keys;
using engine::LocalDateTime;

// The status label and the toast for pressing a dry spring share this sentence, so both are
// compared with it.
constexpr const char* kExhausted = "灵泉已枯竭，请明日再来";

std::string fragrant(int n) {
    return "灵泉散发着香气（" + std::to_string(n) + "/5）";
}
// Neither number is padded, and a full minute reads 0:60 rather than 1:00, so callers pass (0, 60)
// for a fresh wait and (0, 1) for the last second.
std::string countdown(int minutes, int seconds) {
    return "灵泉正在汇集,可以先去屠魔哦（" + std::to_string(minutes) + ":" +
           std::to_string(seconds) + "）";
}

class SpiritSpringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main screen's first-run values.
        prefs().set_int(keys::kNightLevel, 0);
        prefs().set_int(keys::kLQ, 1000);
        // An old date with a used-up count of 5: only the daily reset can make the spring
        // drinkable, so a test that sees a fresh spring has seen the reset work.
        prefs().set_string(keys::kNetWorkDate, "2023-01-01");
        prefs().set_int(keys::kQDNums, 5);
        prefs().set_string(keys::kLocalTime, "00:00:00");
        at(kToday);
        game.services.settings.ad_app_id = "a1b2c3d4e5f6a7";
        game.services.settings.ad_key = "0123456789abcdef0123456789abcdef";
        game.services.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
        screen.register_in(game.world());
        game.load(test::MainPanelsScreen::kName);
        game.frame();
        // The SDK is set up with this panel before a video is requested, and the load needs the
        // frame that follows; without it the first press would have no video ready.
        game::RewardAdScript::InitSDK(screen.qd());
        game::RewardAdScript::LoadRewardAD(game.world());
        game.frame();  // the first video loads
    }

    // Noon leaves room to move the clock an hour either way without changing the date.
    static constexpr LocalDateTime kToday{2026, 12, 25, 12, 0, 0};

    engine::Preferences& prefs() { return game.services.preferences; }
    void at(const LocalDateTime& t) { game.services.clock.set(t); }
    void later(int seconds) { game.services.clock.advance(seconds); }
    // Shows the panel afresh, as the main menu's button does, and runs a frame.
    void open() {
        // Hiding first makes the showing a real change even if the panel is already open, so the
        // work done on showing, such as the daily reset, runs again.
        screen.spring->set_active(false);
        screen.spring->set_active(true);
        game.frame();
    }
    // Presses the drink button; the video, if one is shown, plays to its end and closes.
    void drink() {
        // A failed ASSERT leaves only this helper, not the calling test. The press starts the
        // video and the next frame closes it, which is when the reward is paid.
        ASSERT_TRUE(game.press("DrinkButton"));
        game.frame();
    }
    std::string status() { return game.label("isQDResetText"); }
    int drinks() { return prefs().get_int(keys::kQDNums); }
    int lq() { return prefs().get_int(keys::kLQ); }
    std::vector<std::string> toasts() { return game.services.toasts.texts(); }
    // Counts over the whole test, since the fake's call list is not cleared here; a refused press
    // is seen as an unchanged number.
    int videos_shown() {
        int n = 0;
        for (const auto& call : game.services.ads.calls())
            n += call.kind == engine::FakeRewardedAds::CallKind::Show;
        return n;
    }

    test::GameHarness game;
    test::MainPanelsScreen screen;
};

// The cases fit 1.5 * (100 * night + 200): night 3 gives 1.5 * 500 = 750.
TEST(SpringReward, IsOneAndAHalfTimesAHundredANightPlusTwoHundred) {
    struct Case {
        int night, reward;
    };
    for (const Case c :
         {Case{0, 300}, Case{1, 450}, Case{3, 750}, Case{14, 2400}, Case{400, 60300}}) {
        SCOPED_TRACE(c.night);
        EXPECT_EQ(game::spring_reward(c.night), c.reward);
    }
}

TEST_F(SpiritSpringTest, TheFirstVisitResetsTheCountAndADrinkIsThereAtOnce) {
    open();
    EXPECT_EQ(drinks(), 0);
    EXPECT_EQ(prefs().get_string(keys::kNetWorkDate), "2026-12-25");
    EXPECT_TRUE(screen.qd().drinkable());
    EXPECT_EQ(status(), fragrant(0));
    EXPECT_EQ(game.label("gettableLQText"), "当前饮用可获取300灵气");
    EXPECT_TRUE(game.services.log.contains("continueQD: 2026-12-25"));
}

// Nights below zero pay as night 0, and INT_MAX pays 60300, the same as night 400, so a damaged
// save can neither overflow the sum nor pay without limit.
TEST_F(SpiritSpringTest, TheRewardGrowsWithTheNightsAndAnOutOfRangeNightIsClamped) {
    struct Case {
        int night, reward;
    };
    for (const Case c : {Case{0, 300}, Case{1, 450}, Case{7, 1350}, Case{-3, 300},
                         Case{INT_MIN, 300}, Case{INT_MAX, 60300}}) {
        SCOPED_TRACE(c.night);
        prefs().set_int(keys::kNightLevel, c.night);
        // Every case drinks at the same noon on the same date, so no daily reset helps after the
        // first. Count and drink time are put back by hand, or the second case would meet the
        // minute's wait and the sixth a dry spring.
        prefs().set_int(keys::kQDNums, 0);
        prefs().set_string(keys::kLocalTime, "00:00:00");
        prefs().set_int(keys::kLQ, 1000);
        game.services.toasts.clear();
        open();
        EXPECT_EQ(game.label("gettableLQText"),
                  "当前饮用可获取" + std::to_string(c.reward) + "灵气");
        drink();
        EXPECT_EQ(lq(), 1000 + c.reward);
        EXPECT_EQ(toasts(), std::vector<std::string>{"获得灵气" + std::to_string(c.reward)});
    }
}

TEST_F(SpiritSpringTest, ADrinkIsPaidWhenTheVideoClosesAndTheMinuteCountsDown) {
    open();
    drink();
    EXPECT_EQ(videos_shown(), 1);
    EXPECT_EQ(lq(), 1300);
    EXPECT_EQ(drinks(), 1);
    EXPECT_EQ(prefs().get_string(keys::kLocalTime), "12:00:00");
    EXPECT_EQ(toasts(), std::vector<std::string>{"获得灵气300"});
    EXPECT_FALSE(screen.qd().drinkable());

    struct Case {
        int since_drink;
        std::string status;
    };
    // What is left is 60 minus the seconds since the drink: 15 gives 0:45 and 59 gives 0:1. At
    // exactly 60 the wait is over.
    const Case cases[] = {
        {0, countdown(0, 60)}, {15, countdown(0, 45)}, {59, countdown(0, 1)}, {60, fragrant(1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since_drink);
        // Each case starts again from the moment of the drink; otherwise the offsets would add up
        // and the third would stand at 74 seconds, not 59.
        at(kToday);
        later(c.since_drink);
        game.frame();
        EXPECT_EQ(status(), c.status);
        if (c.since_drink < 60) {
            // Refilling: the button only says so.
            game.services.toasts.clear();
            drink();
            EXPECT_EQ(toasts(), std::vector<std::string>{"灵泉正在汇集"});
            EXPECT_EQ(videos_shown(), 1);
        }
    }
    EXPECT_TRUE(screen.qd().drinkable());
    drink();
    EXPECT_EQ(drinks(), 2);
    EXPECT_EQ(lq(), 1600);
}

TEST_F(SpiritSpringTest, TheFifthDrinkDriesTheSpringUntilTheNextDay) {
    open();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // Steps past the wait left by the previous drink, so the five drinks fall at 12:01 to
        // 12:05.
        later(60);
        game.frame();
        ASSERT_TRUE(screen.qd().drinkable());
        drink();
        EXPECT_EQ(drinks(), i);
    }
    EXPECT_EQ(status(), kExhausted);
    EXPECT_EQ(lq(), 1000 + 5 * 300);
    const std::string drunk_at = prefs().get_string(keys::kLocalTime);

    // Later the same day: still dry, the button says so and no video plays.
    game.services.toasts.clear();
    // An hour is well past the minute's wait, so only the count keeps the spring dry. Reopening on
    // the same date must not reset it either.
    later(3600);
    game.frame();
    EXPECT_EQ(status(), kExhausted);
    open();
    EXPECT_EQ(status(), kExhausted);
    drink();
    EXPECT_EQ(toasts(), std::vector<std::string>{kExhausted});
    EXPECT_EQ(videos_shown(), 5);
    EXPECT_EQ(prefs().get_string(keys::kLocalTime), drunk_at) << "no countdown runs when dry";

    // 08:00 is earlier in the day than the stored drink time, so the new date has to win over the
    // rule that a drink time ahead of the clock restarts the wait.
    at(LocalDateTime{2026, 12, 26, 8, 0, 0});
    open();
    EXPECT_EQ(status(), fragrant(0));
    EXPECT_EQ(drinks(), 0);
    EXPECT_TRUE(screen.qd().drinkable());
}

TEST_F(SpiritSpringTest, ADrinkBeforeMidnightIsFollowedByAFreshSpringAfterIt) {
    at(LocalDateTime{2026, 12, 25, 23, 59, 30});
    open();
    drink();
    ASSERT_EQ(drinks(), 1);
    // Only 40 seconds after the drink, so 20 would remain if the wait carried over into the new
    // day.
    at(LocalDateTime{2026, 12, 26, 0, 0, 10});
    open();
    EXPECT_EQ(drinks(), 0);
    EXPECT_EQ(status(), fragrant(0));
    EXPECT_TRUE(screen.qd().drinkable()) << "no minute's wait on a new day";
    drink();
    EXPECT_EQ(drinks(), 1);
    EXPECT_EQ(lq(), 1600);
}

// The saved drink time has no date, so just after midnight 23:59:30 looks as if it lay ahead. Such
// a time, or an unreadable one, is replaced by the present time and a full minute is waited, which
// keeps the wait from ever exceeding 60 seconds.
TEST_F(SpiritSpringTest, ADrinkTimeAheadOfTheClockRestartsTheWait) {
    struct Case {
        const char* what;
        LocalDateTime opened;
        const char* drunk_at;
        LocalDateTime now;
    };
    const Case cases[] = {
        {"clock set back half an hour",
         {2026, 12, 25, 12, 0, 5},
         "12:00:00",
         {2026, 12, 25, 11, 30, 0}},
        {"clock set back two seconds",
         {2026, 12, 25, 12, 0, 5},
         "12:00:00",
         {2026, 12, 25, 11, 59, 58}},
        {"past midnight with the panel open",
         {2026, 12, 25, 23, 59, 50},
         "23:59:30",
         {2026, 12, 26, 0, 0, 10}},
        {"a damaged time", kToday, "12:61:00", kToday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The saved date matches the opening day, so showing the panel does not reset the count of
        // 2.
        prefs().set_string(keys::kNetWorkDate, engine::to_date_string(c.opened));
        prefs().set_int(keys::kQDNums, 2);
        prefs().set_string(keys::kLocalTime, c.drunk_at);
        at(c.opened);
        open();
        ASSERT_FALSE(screen.qd().drinkable());
        at(c.now);
        // The first frame replaces the saved time; the label is checked after one more.
        game.frame();
        EXPECT_EQ(prefs().get_string(keys::kLocalTime), game::to_time_of_day_string(c.now));
        game.frame();
        EXPECT_EQ(status(), countdown(0, 60));
        later(59);
        game.frame();
        EXPECT_EQ(status(), countdown(0, 1));
        EXPECT_FALSE(screen.qd().drinkable());
        later(1);
        game.frame();
        EXPECT_EQ(status(), fragrant(2));
        EXPECT_TRUE(screen.qd().drinkable());
        // A restarted wait costs no drink and gives none. In the midnight case the panel is not
        // shown again, so the daily reset has not run and the count is still 2.
        EXPECT_EQ(drinks(), 2);
    }
}

TEST_F(SpiritSpringTest, ADateMovedBackKeepsTheCountAndTheNextDayStillResets) {
    // A partly used and a dry spring: turning the date back must refill neither.
    for (int count : {3, 5}) {
        SCOPED_TRACE(count);
        prefs().set_string(keys::kNetWorkDate, "2026-12-25");
        prefs().set_int(keys::kQDNums, count);
        at(LocalDateTime{2026, 10, 1, 12, 0, 0});
        open();
        EXPECT_EQ(drinks(), count) << "no free drinks";
        EXPECT_EQ(status(), count < 5 ? fragrant(count) : kExhausted);
        // The saved date follows the clock back. Had it stayed at 25 December, 2 October would
        // still look like an earlier day and bring no reset.
        EXPECT_EQ(prefs().get_string(keys::kNetWorkDate), "2026-10-01");
        // Not locked until Christmas comes round again.
        at(LocalDateTime{2026, 10, 2, 9, 0, 0});
        open();
        EXPECT_EQ(drinks(), 0);
        EXPECT_TRUE(screen.qd().drinkable());
    }
}

TEST_F(SpiritSpringTest, NothingRunsWhileThePanelIsHidden) {
    open();
    drink();
    screen.spring->set_active(false);
    at(LocalDateTime{2026, 12, 25, 11, 0, 0});  // the drink time now lies ahead
    game.run(1.0);
    // A running countdown would have found the drink time ahead of 11:00 and overwritten it, so
    // the unchanged value shows that nothing ran.
    EXPECT_EQ(prefs().get_string(keys::kLocalTime), "12:00:00");
    at(LocalDateTime{2026, 12, 25, 12, 5, 0});
    open();
    EXPECT_EQ(status(), fragrant(1));
    EXPECT_TRUE(screen.qd().drinkable());
}

TEST_F(SpiritSpringTest, WithoutADateServiceTheCountStaysAndTheLogSaysWhy) {
    // Removed before the panel is first shown, so the reset has no date to compare and the count
    // of 5 from SetUp stands.
    game.world().destroy(game.find("NetworkService"));
    game.frame();
    open();
    EXPECT_EQ(drinks(), 5);
    EXPECT_EQ(status(), kExhausted);
    EXPECT_TRUE(game.services.log.contains("QDPanel: no date service on this screen"));
}

TEST_F(SpiritSpringTest, AVideoClosedWhileThePanelIsHiddenPaysNothing) {
    open();
    // Pressed directly instead of through drink(), whose frame would close the video and pay while
    // the panel is still shown.
    ASSERT_TRUE(game.press("DrinkButton"));
    screen.spring->set_active(false);
    game.frame();
    EXPECT_EQ(lq(), 1000);
    EXPECT_EQ(drinks(), 0);
    EXPECT_TRUE(game.services.log.contains("ad 0 closed but QDPanel is not shown; no reward"));
}

TEST_F(SpiritSpringTest, EveryTextIsAtLeastFortyPixelsAndStandsOutFromItsPicture) {
    // The clamped top night gives the five-digit reward 60300, the longest number these tests see
    // in the reward text.
    prefs().set_int(keys::kNightLevel, INT_MAX);
    open();
    drink();
    game.frame();
    ASSERT_EQ(status(), countdown(0, 60));
    EXPECT_GE(test::expect_readable(*screen.spring, test::shipped_sprites()), 5u);
    ASSERT_TRUE(game.press("SpringBackButton"));
    EXPECT_FALSE(screen.spring->active());
}

}  // namespace
