// Saved progress read within range, the date texts, and the daily limits' date check. A date
// check that locks a count after the device date moved back, or a clamp that lets a negative
// level through, shows up here.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/headless/memory_preferences.h"
#include "game/core/network_service.h"
#include "game/core/saved_values.h"
#include "tests/common/game_harness.h"

namespace {

using engine::LocalDateTime;

TEST(SavedValues, OutOfRangeReadsAreClampedToWhatTheKeyCanHold) {
    struct Case {
        int saved;
        int night, lq, level, exp, draws, minutes;
    };
    const Case cases[] = {
        {7, 7, 7, 7, 7, 5, 7},
        {-5, 0, 0, 0, 0, 0, 0},
        {INT_MIN, 0, 0, 0, 0, 0, 0},
        {INT_MAX, game::kMaxNightLevel, INT_MAX, game::kMaxPlayerLevel, 15, 5,
         game::kMaxEndlessMinutes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        engine::MemoryPreferences prefs;
        for (const char* key : {"NightLevel", "LQ", "PlayerLevel", "GlobalExpSpeedLevel",
                                "QDNums", "EndlessSurviveTime"})
            prefs.set_int(key, c.saved);
        EXPECT_EQ(game::saved_night_level(prefs), c.night);
        EXPECT_EQ(game::saved_spirit_energy(prefs), c.lq);
        EXPECT_EQ(game::saved_player_level(prefs), c.level);
        EXPECT_EQ(game::saved_exp_speed_level(prefs), c.exp);
        EXPECT_EQ(game::saved_daily_count(prefs, "QDNums"), c.draws);
        EXPECT_EQ(game::saved_endless_minutes(prefs), c.minutes);
    }
}

TEST(DateTexts, OnlyRealDatesAndTimesParse) {
    struct Case {
        const char* text;
        bool date_ok;
    };
    for (const Case c : {Case{"2023-01-01", true}, Case{"2024-02-29", true},
                         Case{"2023-02-29", false}, Case{"2023-13-01", false},
                         Case{"2023-1-01", false}, Case{"2023-01-01 ", false},
                         Case{"", false}, Case{"abcd-ef-gh", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(game::parse_date(c.text).has_value(), c.date_ok);
    }
    const LocalDateTime day{2026, 12, 25, 0, 0, 0};
    const auto t = game::parse_time_of_day("23:59:30", day);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (LocalDateTime{2026, 12, 25, 23, 59, 30}));
    for (const char* bad : {"24:00:00", "12:60:00", "1:00:00", "12:00", "aa:bb:cc"})
        EXPECT_FALSE(game::parse_time_of_day(bad, day)) << bad;
    EXPECT_EQ(game::to_time_of_day_string(LocalDateTime{2026, 1, 2, 3, 4, 5}), "03:04:05");
}

TEST(DailyLimit, ANewDayResetsAndADateMovedBackKeepsTheCountWithoutALock) {
    engine::MemoryPreferences prefs;
    const char* key = "NetWorkDate";
    // The first-run date: any real day is later.
    prefs.set_string(key, "2023-01-01");
    EXPECT_TRUE(game::check_new_day(prefs, key, "2026-12-25"));
    EXPECT_EQ(prefs.get_string(key), "2026-12-25");
    EXPECT_FALSE(game::check_new_day(prefs, key, "2026-12-25"));
    // Moved back a year: no reset, and the saved date follows today...
    EXPECT_FALSE(game::check_new_day(prefs, key, "2025-12-25"));
    EXPECT_EQ(prefs.get_string(key), "2025-12-25");
    // ...so the next real day resets, not the day a year from now.
    EXPECT_TRUE(game::check_new_day(prefs, key, "2025-12-26"));
    // A damaged saved date counts as long ago.
    prefs.set_string(key, "garbage");
    EXPECT_TRUE(game::check_new_day(prefs, key, "2025-12-26"));
    EXPECT_EQ(prefs.get_string(key), "2025-12-26");
}

TEST(NetworkService, HandsTodayToTheCallbackBeforeStartCallReturns) {
    test::GameHarness game;
    game.services.clock.set(LocalDateTime{2027, 3, 4, 23, 59, 59});
    engine::World& w = game.world();
    w.load_screen_now("FirstScene");
    engine::Entity& e = w.create("DateService");
    auto& service = e.add<game::NetworkService>();
    EXPECT_EQ(game::NetworkService::networkService, &service);
    std::string got;
    service.getNetWorkDate([&got](const std::string& d) { got = d; });
    EXPECT_EQ(got, "2027-03-04");
    w.destroy(e);
    game.frame();
    EXPECT_EQ(game::NetworkService::networkService, nullptr);
}

}  // namespace
