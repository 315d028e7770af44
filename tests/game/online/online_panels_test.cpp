// The main screen's game-server features on the real menu, with the server faked at the HTTP
// level: the two leaderboards and their refresh lock, the progress upload, the upgrade notice
// and the hand-over, which stores only what each key can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/http.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/frontend/test_scene.h"
#include "game/online/ranking_panels.h"
#include "tests/common/game_harness.h"

namespace {

namespace keys = game::keys;
// Drives the main scene's online buttons against canned HTTP replies and reads the outcome from
// labels, toasts, the log, stored preferences and the requests recorded. A test sets the reply for
// an exact URL, opens a panel, then presses its button through the fixture's press, which also
// runs the frames the reply needs. Only the ranking text parser is tested directly, on bare text
// widgets without the scene.
constexpr const char* kServer = "http://game.test";

class OnlinePanels : public ::testing::Test {
protected:
    // The server address and device id are set before the scene loads, and the toasts are cleared
    // after it, so a test counts only the toasts its own presses cause.
    OnlinePanels() {
        game::reset_process_statics();
        game.services.settings.server_url = kServer;
        game.services.device.set_device_id("dev_1");
        game.load(game::kMainScene);
        game.services.toasts.clear();
    }

    std::vector<std::string> toasts() { return game.services.toasts.texts(); }
    engine::Preferences& prefs() { return game.services.preferences; }
    // Counts exact matches of the whole URL, so a request with a wrong or extra path part is not
    // counted.
    int requests_to(const std::string& path) {
        int n = 0;
        for (const auto& r : game.services.http.requests()) n += r.url == kServer + path;
        return n;
    }
    // Presses the button and lets the reply arrive.
    void press(const std::string& name) {
        // A failed assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_TRUE(game.press(name));
        game.frame();
        game.frame();
    }

    test::GameHarness game;
};

TEST(RankingText, FillsTheColumnsBlockByBlock) {
    struct Case {
        const char* reply;
        const char* name1;
        const char* value1;
        const char* name2;
        const char* value2;
    };
    // A plus sign parts the two blocks, a minus the rows and a colon the name from its value.
    // "甲:14+丙:3" therefore puts 甲 and 14 in the first pair of columns and 丙 and 3 in the second,
    // each under its heading. A block that is absent still gets its headings.
    const Case cases[] = {
        {"甲:14-乙:9", "昵称\n甲\n乙", "H\n14\n9", "昵称", "H"},
        {"甲:14+丙:3", "昵称\n甲", "H\n14", "昵称\n丙", "H\n3"},
        {"甲:14+丙:3+丁:1", "昵称\n甲", "H\n14", "昵称\n丙", "H\n3"},  // a third block is ignored
        {"甲", "昵称\n甲", "H\n", "昵称", "H"},                          // no value
        {"", "old", "old", "old", "old"},                                 // empty: kept as shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        engine::World w;
        engine::Text* t[4];
        // All four texts start as "old", so the empty reply's case can tell untouched columns from
        // ones reset to their headings.
        for (auto*& x : t) x = &w.create().add<engine::Text>("old");
        game::fill_ranking(c.reply, "H", t[0], t[1], t[2], t[3]);
        EXPECT_EQ(t[0]->text(), c.name1);
        EXPECT_EQ(t[1]->text(), c.value1);
        EXPECT_EQ(t[2]->text(), c.name2);
        EXPECT_EQ(t[3]->text(), c.value2);
    }
}

TEST_F(OnlinePanels, ALeaderboardFetchesOnRefreshAndLocksForSixSeconds) {
    game.services.http.reply_ok(std::string(kServer) + "/vantorelnightranking/",
                                "甲:14-乙:9+丙:3");
    ASSERT_TRUE(game.press("NightRankingButton"));
    EXPECT_EQ(requests_to("/vantorelnightranking/"), 0) << "it never fetches by itself";
    press("NightRankingPanelRefreshButton");
    EXPECT_EQ(game.label("NightRankingPanelFirstNames"), "昵称\n甲\n乙");
    EXPECT_EQ(game.label("NightRankingPanelFirstValues"), "度过夜晚\n14\n9");
    press("NightRankingPanelPageButton");
    EXPECT_EQ(game.label("NightRankingPanelSecondNames"), "昵称\n丙");
    EXPECT_TRUE(toasts().empty());

    // The lock only adds a toast: this press comes within six seconds of the first, yet the
    // request count still rises to two.
    press("NightRankingPanelRefreshButton");
    EXPECT_EQ(toasts(), std::vector<std::string>{"请不要频繁刷新"});
    EXPECT_EQ(requests_to("/vantorelnightranking/"), 2) << "fetched all the same";
    game.run(6.1);
    press("NightRankingPanelRefreshButton");
    // Toasts are never cleared in this test, so a size still at one means this press added none.
    EXPECT_EQ(toasts().size(), 1u) << "the first fetch's release cleared the lock";

    // Closed within the lock: the release went with the panel's routines, so did the lock.
    ASSERT_TRUE(game.press("NightRankingPanelBackButton"));
    ASSERT_TRUE(game.press("NightRankingButton"));
    press("NightRankingPanelRefreshButton");
    // This press follows the previous refresh well within six seconds, so without closing the
    // panel in between it would have added a second toast.
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(OnlinePanels, AFailedFetchSaysSoAndKeepsTheList) {
    // 204 is a success status in HTTP, but the panel accepts it no more than an error: it toasts,
    // logs the code and leaves the bare headings in place.
    game.services.http.reply(std::string(kServer) + "/vantorelbossranking/",
                             engine::http_response(204, ""));
    ASSERT_TRUE(game.press("BossRankingButton"));
    press("BossRankingPanelRefreshButton");
    EXPECT_EQ(toasts(), std::vector<std::string>{"排行榜获取失败"});
    EXPECT_EQ(game.label("BossRankingPanelFirstNames"), "昵称");
    EXPECT_EQ(game.label("BossRankingPanelFirstValues"), "伤害");
    EXPECT_TRUE(game.services.log.contains("response error: 204"));
}

TEST_F(OnlinePanels, TheProgressUploadSendsTheFourSavedValues) {
    // The four values differ, so a swapped pair would change the URL. They are sent after the
    // device id as night, spirit energy, player level and experience speed level: 6-2500-9-2.
    prefs().set_int(keys::kNightLevel, 6);
    prefs().set_int(keys::kLQ, 2500);
    prefs().set_int(keys::kPlayerLevel, 9);
    prefs().set_int(keys::kGlobalExpSpeedLevel, 2);
    ASSERT_TRUE(game.press("SettingButton"));
    press("DateUploadButton");
    EXPECT_EQ(requests_to("/vantorelstore/dev_1-6-2500-9-2"), 1);
    EXPECT_TRUE(game.services.log.contains("dataupload" + std::string("dev_1-6-2500-9-2")));
}

TEST_F(OnlinePanels, TheUpgradeNoticeShowsOnlyForOne) {
    const std::string url = std::string(kServer) + "/vantorelupgrade/";
    // The reply must be exactly "1": even "1 " with a trailing space shows no notice.
    for (const char* reply : {"0", "Error", "1 ", ""}) {
        SCOPED_TRACE(reply);
        game.services.http.reply_ok(url, reply);
        ASSERT_TRUE(game.press("SettingButton"));
        press("IsUpgradeButton");
        EXPECT_EQ(game.world().find("UpgradeNotice"), nullptr);
        ASSERT_TRUE(game.press("SettingBackButton"));
    }
    game.services.http.reply_ok(url, "1");
    ASSERT_TRUE(game.press("SettingButton"));
    press("IsUpgradeButton");
    EXPECT_NE(game.world().find("UpgradeNotice"), nullptr);
}

// Two levels of refusal are covered. A reply without exactly four parts changes nothing, while in
// a four-part reply each part is judged alone, so a bad one keeps its old value and the others are
// still stored.
TEST_F(OnlinePanels, AHandOverStoresWhatEachKeyCanHold) {
    struct Case {
        const char* reply;
        int night, lq, level, exp;  // after; the store starts at 2, 700, 5, 1
    };
    const Case cases[] = {
        {"6-1200-8-3", 6, 1200, 8, 3},
        {"0", 2, 700, 5, 1},
        {"Error", 2, 700, 5, 1},
        {"6-1200-8", 2, 700, 5, 1},        // three parts
        {"6-1200-8-3-1", 2, 700, 5, 1},    // five
        {"6-abc-8-3", 6, 700, 8, 3},       // a part that does not parse stays
        {"401-1200-8-3", 2, 1200, 8, 3},   // a night no battle plays
        {"6-1200-401-16", 6, 1200, 5, 1},  // past the cultivation caps
        {"6-99999999999-8-3", 6, 700, 8, 3},  // past 32 bits
        {"0-0-0-0", 0, 0, 0, 0},           // lowering is allowed: the hand-over is unconditional
    };
    const std::string url = std::string(kServer) + "/vantorelinherit/dev_1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Earlier cases overwrite the store, so each one starts again from 2, 700, 5 and 1. The
        // scene is loaded only after that, so it starts from these values too.
        prefs().set_int(keys::kNightLevel, 2);
        prefs().set_int(keys::kLQ, 700);
        prefs().set_int(keys::kPlayerLevel, 5);
        prefs().set_int(keys::kGlobalExpSpeedLevel, 1);
        game.load(game::kMainScene);
        game.services.http.reply_ok(url, c.reply);
        ASSERT_TRUE(game.press("SettingButton"));
        press("InheritDataButton");
        EXPECT_EQ(prefs().get_int(keys::kNightLevel), c.night);
        EXPECT_EQ(prefs().get_int(keys::kLQ), c.lq);
        EXPECT_EQ(prefs().get_int(keys::kPlayerLevel), c.level);
        EXPECT_EQ(prefs().get_int(keys::kGlobalExpSpeedLevel), c.exp);
        ASSERT_TRUE(game.press("SettingBackButton"));
        // The label counts nights from one while the key counts from zero: a stored 6 reads as
        // night 7 of 15. Checking both labels shows that the menu follows the store without
        // another scene load.
        EXPECT_EQ(game.label("NightLevelText"), "第 " + std::to_string(c.night + 1) + "/15 夜");
        EXPECT_EQ(game.label("SpiritEnergyText"), "灵气：" + std::to_string(c.lq));
    }
}

}  // namespace
