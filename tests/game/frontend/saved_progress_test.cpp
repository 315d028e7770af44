/*
 * Checks that the first-run defaults fill in absent preferences only, and that the toast about the
 * gift appears only when the gift is really written. The fixture gives each test its own in-memory
 * preferences and toast recorder, so nothing carries over between tests. A test stores what it
 * needs, calls apply() once or twice and then reads both back.
 */
#include "game/frontend/saved_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless/memory_preferences.h"
#include "engine/headless/recording_toasts.h"

namespace {

namespace keys = game::keys;

class FirstRunDefaultsTest : public ::testing::Test {
protected:
    void apply() { keys::apply_first_run_defaults(prefs, toasts); }

    engine::MemoryPreferences prefs;
    engine::RecordingToasts toasts;
};

TEST_F(FirstRunDefaultsTest, FirstVisitWritesEveryDefaultAndTellsOfTheGift) {
    apply();
    const std::pair<std::string_view, int> ints[] = {
        {keys::kNightLevel, 0},         {keys::kLQ, 1000},  {keys::kGlobalExpSpeedLevel, 0},
        {keys::kPlayerLevel, 5},        {keys::kQDNums, 5}, {keys::kIsHitDisplay, 0},
        {keys::kEndlessSurviveTime, 5},
    };
    for (const auto& [key, value] : ints) {
        SCOPED_TRACE(std::string(key));
        // Presence is checked apart from the value, since a default of 0 could otherwise look the
        // same as a missing key.
        EXPECT_TRUE(prefs.has(key));
        EXPECT_EQ(prefs.get_int(key), value);
    }
    const std::pair<std::string_view, const char*> strings[] = {
        {keys::kNetWorkDate, "2023-01-01"},
        {keys::kNetWorkDateTalent, "2023-01-01"},
        {keys::kLocalTime, "00:00:00"},
        {keys::kBossReduceHp, "0"},
    };
    for (const auto& [key, value] : strings) EXPECT_EQ(prefs.get_string(key), value) << key;
    // These keep no first-run value: absent until the player sets them.
    for (std::string_view key : {keys::kPlayerName, keys::kTalentQDNums, keys::kIsSoundEffect,
                                 keys::kIsSparklingWhite, keys::kIsFiveExp}) {
        EXPECT_FALSE(prefs.has(key)) << key;
    }
    ASSERT_EQ(toasts.shown().size(), 1u);
    EXPECT_EQ(toasts.shown()[0].text, "村子筹集了1000灵气送给了你，可到“修行”界面升级");
    EXPECT_EQ(toasts.shown()[0].length, engine::ToastLength::Long);
}

// The store is only partly filled: the absent kPlayerLevel still becomes 5, yet no toast follows,
// because kLQ, which would carry the gift of 1000, already holds 37.
TEST_F(FirstRunDefaultsTest, PresentKeysAreNeverChanged) {
    prefs.set_int(keys::kLQ, 37);
    prefs.set_int(keys::kQDNums, 0);
    prefs.set_string(keys::kNetWorkDate, "2024-05-06");
    prefs.set_int(keys::kNightLevel, 0);  // present even at zero
    apply();
    EXPECT_EQ(prefs.get_int(keys::kLQ), 37);
    EXPECT_EQ(prefs.get_int(keys::kQDNums), 0);
    EXPECT_EQ(prefs.get_string(keys::kNetWorkDate), "2024-05-06");
    EXPECT_EQ(prefs.get_int(keys::kPlayerLevel), 5) << "absent ones are still filled in";
    EXPECT_TRUE(toasts.shown().empty()) << "the gift is only told when it is given";
}

TEST_F(FirstRunDefaultsTest, ReenteringTheMainScreenWritesNothingAndShowsNoToast) {
    apply();
    // Both values differ from their defaults of 1000 and 5, so a second write would show.
    prefs.set_int(keys::kLQ, 20);
    prefs.set_int(keys::kEndlessSurviveTime, 9);
    // Drops the toast of the first visit, so the last check sees only the second call.
    toasts.clear();
    apply();
    EXPECT_EQ(prefs.get_int(keys::kLQ), 20);
    EXPECT_EQ(prefs.get_int(keys::kEndlessSurviveTime), 9);
    EXPECT_TRUE(toasts.shown().empty());
}

}  // namespace
