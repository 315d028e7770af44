/*
 * Takes runs to their end, pauses them and doubles their reward, then checks what the controller
 * pays, stores and shows. The reward formulas are static and checked alone; the other tests build
 * a stage, mostly set its clock and night, and call the controller as the game would. Results are
 * read back from the prefs, the panels and texts, and the requests, log and toasts the services
 * recorded. The stage decides the outcome: 0 pays spirit energy, 1 keeps the longest survival in
 * minutes, 2 keeps the most boss damage. Prefs outlive a rebuilt stage, so tests that loop over
 * runs clear them first.
 */
#include "game/frontend/game_ui_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/frontend/menu_screen_fixture.h"
#include "game/frontend/run_stats_view.h"
#include "game/frontend/saved_progress.h"

namespace {

using game::GameUIController;
using game::GlobalToolBox;
namespace keys = game::keys;

// t is the seconds left of 480 and N the night. The full reward is 150 + 75 * N, paid in
// proportion to the time survived and rounded down: t = 120 at N = 3 gives 375 * 360 / 480 =
// 281.25, so 281. One second left already costs a unit, 149.69 becoming 149.
TEST(GameUIRewards, NightRewardFallsLinearlyWithTheSecondsLeft) {
    struct Case {
        int t, N, expect;
    };
    const Case cases[] = {
        {0, 0, 150}, {0, 14, 1200}, {480, 0, 0},   {480, 14, 0}, {240, 0, 75},
        {1, 0, 149}, {479, 0, 0},   {120, 3, 281}, {0, 5, 525},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " N " << c.N);
        EXPECT_EQ(GameUIController::NightReward(c.t, c.N), c.expect);
        // In mode 0 the doubling adds the same amount as the reward itself.
        EXPECT_EQ(GameUIController::DoubleAmount(0, c.t, c.N), c.expect);
    }
}

// In mode 1 t counts the seconds survived, with no upper limit at 480: 960 s at N = 2 gives 300 *
// 960 / 480 = 600, and 100 s at N = 0 gives 31.25, cut to 31. The rows for modes 2 and 7 have t =
// 0, where the night formula would pay 525 and 150, so their zeros come from the mode.
TEST(GameUIRewards, DoublingAddsBySurvivedTimeInTheEndlessStageAndNothingElsewhere) {
    struct Case {
        int mode, t, N, expect;
    };
    const Case cases[] = {
        {1, 480, 0, 150}, {1, 960, 2, 600}, {1, 100, 0, 31},
        {1, 0, 4, 0},     {2, 0, 5, 0},     {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " t " << c.t);
        EXPECT_EQ(GameUIController::DoubleAmount(c.mode, c.t, c.N), c.expect);
    }
}

class GameUITest : public test::MenuScreenTest {
protected:
    // Starts a run of the given stage, then sets where its clock stands.
    void start_run(int mode, int t, int night) {
        build(mode);
        game.frame();
        // Written after the build and the first frame, so that these values replace the ones the
        // stage starts with.
        box->time = t;
        box->nightLevel = night;
    }
    void game_over() {
        game.world().set_time_scale(0.0f);  // as both callers do
        ui->GameOver();
    }
    // Makes a boss that has already lost `damage` health and hands it to the controller, which
    // reads the amount at game over. A test that skips this call plays a run in which the boss
    // never came.
    game::BossEnemyController& spawn_boss(float damage) {
        engine::Entity& e = game.world().create("Boss");
        e.set_tag("EnemyBoss");
        auto& boss = e.add<game::BossEnemyController>();
        boss.ReduceHp = damage;
        ui->bossEnemy = &boss;
        return boss;
    }

    // Keeps the mode and reward of the reports it gets, in order, so a test can check both their
    // content and their number.
    struct GameOverRecorder : game::RunEvents {
        void gameover(const game::GameOverReport& r) override {
            seen.emplace_back(r.mode, r.reward);
        }
        std::vector<std::pair<int, int>> seen;
    };
};

TEST_F(GameUITest, CreationMakesItTheCurrentController) {
    build(0);
    EXPECT_EQ(GameUIController::gameUIController, ui);
    game.world().register_screen("Empty", [](engine::World&) {});
    // The new screen has no such controller, so the static pointer must be cleared with the old
    // screen instead of being left pointing at a destroyed object.
    game.load("Empty");
    EXPECT_EQ(GameUIController::gameUIController, nullptr);
}

TEST_F(GameUITest, NightGameOverPaysTheRewardAtOnce) {
    GameOverRecorder events;
    game.stack.context().set_events(&events);
    prefs().set_int(keys::kLQ, 1000);
    // Half the night at night 2: (150 + 75 * 2) * 240 / 480 = 150.
    start_run(0, 240, 2);
    // Opened so that the game over has a panel to close.
    pause_panel->set_active(true);
    game_over();
    EXPECT_EQ(prefs().get_int(keys::kLQ), 1000 + 150);
    EXPECT_EQ(text(ui->LQText), "获得灵气：150");
    EXPECT_TRUE(lq_panel->active());
    EXPECT_FALSE(pause_panel->active());
    EXPECT_FALSE(talent_panel->active());
    EXPECT_TRUE(double_button->interactable());
    EXPECT_EQ(game.world().time_scale(), 0.0f);
    EXPECT_EQ(events.seen, (std::vector<std::pair<int, int>>{{0, 150}}));
    // The recorder is a local of this test, so the context must let go of it before the test
    // returns. The checks above are all EXPECTs, which do not leave the test early, so this line
    // is reached.
    game.stack.context().set_events(nullptr);
}

TEST_F(GameUITest, DeathBeforeTheFirstTickPaysNothing) {
    prefs().set_int(keys::kLQ, 10);
    build(0);
    game.frame();
    // Goes through the player's own death instead of the game_over helper, so it also shows that
    // dying stops the time. The clock still stands at its full 480 s, for which the reward is 0.
    player->GetHurt(10000.0f);
    EXPECT_EQ(game.world().time_scale(), 0.0f);
    EXPECT_EQ(text(ui->LQText), "获得灵气：0");
    EXPECT_EQ(prefs().get_int(keys::kLQ), 10);
}

// Seconds are divided by 60 and the rest is dropped: 359 s are 5 minutes and do not beat a stored
// 5, while 360 s are 6. Without a record, 61 s store 1 and 59 s leave a reading of 0.
TEST_F(GameUITest, EndlessGameOverKeepsTheBestWholeMinutes) {
    struct Case {
        const char* name;
        int stored;  // -1: absent
        int seconds;
        int expect;
    };
    const Case cases[] = {
        {"shorter than the first-run best", 5, 359, 5},
        {"equal minutes", 5, 300, 5},
        {"six whole minutes", 5, 360, 6},
        {"no record yet", -1, 61, 1},
        {"under a minute, no record", -1, 59, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        prefs().set_int(keys::kLQ, 100);
        if (c.stored >= 0) prefs().set_int(keys::kEndlessSurviveTime, c.stored);
        start_run(1, c.seconds, 3);
        game_over();
        EXPECT_EQ(prefs().get_int(keys::kEndlessSurviveTime), c.expect);
        EXPECT_TRUE(talent_panel->active());
        EXPECT_FALSE(lq_panel->active());
        EXPECT_EQ(prefs().get_int(keys::kLQ), 100) << "no spirit energy in the endless stage";
    }
}

// The damage is cut to a whole number before it is compared, so 1234.9 only equals a stored 1234
// and is neither saved nor uploaded. A record that cannot be read counts as beaten by 3. With no
// boss the line shows 0, and no record is written, not even a zero.
TEST_F(GameUITest, BossGameOverKeepsOnlyAStrictlyBetterRecord) {
    struct Case {
        const char* name;
        bool boss;
        float damage;
        const char* stored;  // nullptr: absent
        const char* line;
        const char* stored_after;  // nullptr: still absent
        bool uploaded;
    };
    // The last case needs more than 32 bits both for the stored text and for the damage. A float
    // holds 6000000000 exactly, since it is 5859375 * 1024 and the first factor fits in 24 bits,
    // so the digits can be compared as text.
    const Case cases[] = {
        {"died before the boss came", false, 0.0f, nullptr, "对Boss造成伤害：0", nullptr, false},
        {"equal to the record", true, 1234.9f, "1234", "对Boss造成伤害：1234", "1234", false},
        {"better than the record", true, 5000.5f, "1234", "对Boss造成伤害：5000", "5000", true},
        {"worse than the record", true, 10.0f, "1234", "对Boss造成伤害：10", "1234", false},
        {"first record", true, 77.0f, "0", "对Boss造成伤害：77", "77", true},
        {"unreadable record", true, 3.0f, "abc", "对Boss造成伤害：3", "3", true},
        {"beyond 32 bits", true, 6.0e9f, "5000000000", "对Boss造成伤害：6000000000", "6000000000",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        prefs().set_int(keys::kLQ, 100);
        prefs().set_string(keys::kPlayerName, "剑仙");
        if (c.stored) prefs().set_string(keys::kBossReduceHp, c.stored);
        // The recorded requests would otherwise pile up over the cases and spoil the counts below.
        game.services.http.clear_requests();
        start_run(2, 0, 5);
        if (c.boss) spawn_boss(c.damage);
        game_over();
        EXPECT_EQ(text(ui->LQText), c.line);
        if (c.stored_after) {
            EXPECT_EQ(prefs().get_string(keys::kBossReduceHp), c.stored_after);
        } else {
            EXPECT_FALSE(prefs().has(keys::kBossReduceHp));
        }
        const auto& requests = game.services.http.requests();
        if (c.uploaded) {
            ASSERT_EQ(requests.size(), 1u);
            // The last part of the address is the id, the player's name and the new record, joined
            // by dashes. The name is percent-encoded from its UTF-8 bytes, three for each of these
            // two characters.
            EXPECT_EQ(requests[0].url,
                      std::string("http://127.0.0.1:8700/vantorelbossreducehp/"
                                  "0123456789abcdef0123456789abcdef-%E5%89%91%E4%BB%99-") +
                          c.stored_after);
        } else {
            EXPECT_TRUE(requests.empty());
        }
        EXPECT_TRUE(lq_panel->active());
        // The boss stage has nothing to double, so the button is off and a click is refused
        // without changing the balance.
        EXPECT_FALSE(double_button->interactable());
        EXPECT_FALSE(double_button->click());
        EXPECT_EQ(prefs().get_int(keys::kLQ), 100);
    }
}

// No name was stored, so nothing stands between the two dashes: the upload still goes out and
// keeps its three parts. The log line carries the same text as the end of the address.
TEST_F(GameUITest, BossRecordWithoutANameIsSentWithAnEmptyName) {
    start_run(2, 0, 5);
    spawn_boss(42.0f);
    game_over();
    ASSERT_EQ(game.services.http.requests().size(), 1u);
    EXPECT_EQ(game.services.http.requests()[0].url,
              "http://127.0.0.1:8700/vantorelbossreducehp/0123456789abcdef0123456789abcdef--42");
    EXPECT_TRUE(game.services.log.contains("dataupload0123456789abcdef0123456789abcdef--42"));
}

TEST_F(GameUITest, PauseListsSkillsInTheOrderTakenAndStopsTheGame) {
    build(0);
    auto record = [](const char* name, int no) {
        game::SwordDate d;
        d.swordName = name;
        d.No = no;
        return d;
    };
    offer->SwordIntro.SwrodIntroduction = {record("御剑", 0), record("葫芦", 1), record("剑阵", 2),
                                           record("飞剑", 3)};
    offer->buffInventory.SwrodIntroduction = {record("攻击", 100), record("速度", 101)};
    // Skills are stored by item number with a level that counts from 0, so 2 is shown as level 3.
    // They are set in the order 3, 101, 0, 100, which mixes weapons with buffs and differs from
    // the number order; each list has to keep its own items in the order taken.
    offer->mySkills.set(3, 2);
    offer->mySkills.set(101, 0);
    offer->mySkills.set(0, 4);
    offer->mySkills.set(100, 1);
    game.frame();

    ui->PauseGame();
    EXPECT_EQ(text(ui->swordText), "飞剑3级\n御剑5级\n");
    EXPECT_EQ(text(ui->FBText), "速度1级\n攻击2级\n");
    EXPECT_EQ(game.world().time_scale(), 0.0f);
    EXPECT_TRUE(pause_panel->active());
    const int t = box->time;
    game.run(3.0);
    EXPECT_EQ(box->time, t) << "the clock stands while paused";

    // A second pause lists afresh rather than appending.
    ui->PauseGame();
    EXPECT_EQ(text(ui->swordText), "飞剑3级\n御剑5级\n");

    ui->ContinueGame();
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    EXPECT_FALSE(pause_panel->active());
    // Slightly more than a second, enough for one tick of the clock but not two. In stage 0 it
    // counts down, hence t - 1.
    game.run(1.01);
    EXPECT_EQ(box->time, t - 1);
}

TEST_F(GameUITest, PauseWithNothingTakenClearsTheLists) {
    build(0);
    game.frame();
    // Old text is put in first, so an empty result shows that the lists were cleared and not
    // merely left alone.
    ui->swordText->set_text("old");
    ui->FBText->set_text("old");
    ui->PauseGame();
    EXPECT_EQ(text(ui->swordText), "");
    EXPECT_EQ(text(ui->FBText), "");
}

// Night 1 survived to the end pays 150 + 75 = 225, and the doubling adds another 225. The text
// then shows the total of 450, not the part added.
TEST_F(GameUITest, DoublingPaysOnceAfterTheAdIsWatched) {
    prefs().set_int(keys::kLQ, 0);
    start_run(0, 0, 1);
    game_over();
    ASSERT_EQ(prefs().get_int(keys::kLQ), 225);
    boot_ads();

    // A true result means only that the button took the click. The payment waits for the ad to
    // close, which happens in the next frame.
    ASSERT_TRUE(double_button->click());
    EXPECT_EQ(prefs().get_int(keys::kLQ), 225) << "nothing before the ad is closed";
    game.frame();  // the fake video plays and closes
    EXPECT_EQ(prefs().get_int(keys::kLQ), 450);
    EXPECT_EQ(text(ui->LQText), "获得灵气：450");
    EXPECT_FALSE(double_button->interactable());
    EXPECT_FALSE(double_button->click()) << "the doubling is had once per game over";
    game.frame();
    EXPECT_EQ(prefs().get_int(keys::kLQ), 450);
}

TEST_F(GameUITest, DoublingWithoutAVideoReadyGrantsNothing) {
    prefs().set_int(keys::kLQ, 0);
    start_run(0, 0, 0);
    game_over();
    game::RewardAdScript::InitSDK(*box);  // initialised, nothing loaded yet

    // The click is accepted, but no video is ready, so the player gets a toast and no payment. The
    // button stays usable, so the chance to double is not lost: the second click below adds 150 to
    // the first 150.
    ASSERT_TRUE(double_button->click());
    game.frame();
    EXPECT_EQ(prefs().get_int(keys::kLQ), 150);
    EXPECT_TRUE(double_button->interactable());
    EXPECT_EQ(game.services.toasts.texts(),
              std::vector<std::string>{"广告加载中，请稍等几秒再试,勿快速连续点击"});

    ASSERT_TRUE(double_button->click());  // the load has come in meanwhile
    game.frame();
    EXPECT_EQ(prefs().get_int(keys::kLQ), 300);
}

// The game over left the time scale at 0. Going back has to set it to 1 again, or the main screen
// would come up with its time standing still.
TEST_F(GameUITest, BackMainMenuLoadsTheMainScreenAndRestartsTime) {
    game.world().register_screen("MainScene", [](engine::World& w) { w.create("MainPanel"); });
    start_run(0, 0, 0);
    game_over();
    ui->BackMainMenu();
    game.frame();
    EXPECT_EQ(game.world().screen_name(), "MainScene");
    EXPECT_EQ(game.world().time_scale(), 1.0f);
}

// If the main screen cannot be loaded, the current one stays and its time remains stopped, so the
// ended run does not go on behind the panel. The failure is written to the log.
TEST_F(GameUITest, BackMainMenuWithoutAMainScreenStaysOnTheEndPanel) {
    game.world().unregister_screen("MainScene");
    start_run(0, 0, 0);
    game_over();
    ui->BackMainMenu();
    game.frame();
    EXPECT_EQ(game.world().screen_name(), kScreen);
    EXPECT_EQ(game.world().time_scale(), 0.0f);
    EXPECT_TRUE(game.services.log.contains("no screen named MainScene"));
}

// Weapon records named as the shipped ones, so the rows can be told apart.
game::Inventory weapon_records() {
    const char* names[] = {"青锋剑阵", "护体飞剑", "剑气波",   "紫金葫芦", "天罡剑气", "游龙剑",
                           "天降神剑", "旋风刃",   "四象剑",   "周天剑环", "追魂剑",   "剑雨葫芦"};
    game::Inventory inv;
    for (int k = 0; k < 12; ++k) {
        game::SwordDate d;
        d.swordName = names[k];
        // The item number equals the position in the list, so damage booked under index k belongs
        // to names[k].
        d.No = k;
        inv.SwrodIntroduction.push_back(d);
    }
    return inv;
}

struct ShownRow {
    std::string name;
    std::string value;
    float fill;
};

// One finished run and what the view should show for it. The clock holds the seconds left in modes
// 0 and 2 but the seconds survived in mode 1, so the expected time is 480 - clock in the first two
// and the clock itself in the last.
struct StatsCase {
    const char* name;
    int mode, clock, night;
    std::vector<std::pair<int, double>> damage;  // weapon item number, damage
    int kills, level;
    float boss_damage;  // < 0: no boss
    std::vector<ShownRow> rows;
    const char* time;
    const char* reward_line;
    int paid;
};

TEST_F(GameUITest, GameOverShowsTheRunStatisticsBesideTheReward) {
    // Rows are sorted by damage, and a bar is filled by its share of the largest: 500 / 1250 =
    // 0.4. Equal damage keeps item order, so 5 comes before 11. The view rounds 4321.7 to 4322,
    // while the boss line cuts 5321.7 to 5321. From large numbers on it counts in ten thousands:
    // 123456 shows as 12.3万. The first run survived 180 s at night 1, which pays 225 * 180 / 480 =
    // 84.375, so 84.
    const StatsCase cases[] = {
        {"night, fallen with 300 s left",
         0, 300, 1, {{3, 500}, {0, 1250}, {7, 250}}, 37, 6, -1,
         {{"青锋剑阵", "1250", 1.0f}, {"紫金葫芦", "500", 0.4f}, {"旋风刃", "250", 0.2f}},
         "3:00", "获得灵气：84", 84},
        {"night, survived to daybreak; equal damage keeps item order",
         0, 0, 0, {{11, 99}, {5, 99}, {2, 198}}, 410, 23, -1,
         {{"剑气波", "198", 1.0f}, {"游龙剑", "99", 0.5f}, {"剑雨葫芦", "99", 0.5f}},
         "8:00", "获得灵气：150", 150},
        {"boss stage", 2, 1, 5, {{4, 4321.7}, {9, 1000}}, 5, 12, 5321.7f,
         {{"天罡剑气", "4322", 1.0f}, {"周天剑环", "1000", 1000.0f / 4321.7f}},
         "7:59", "对Boss造成伤害：5321", 0},
        {"endless stage, the clock counts up", 1, 425, 3, {{1, 123456}}, 2000, 40, -1,
         {{"护体飞剑", "12.3万", 1.0f}}, "7:05", "", 0},
    };
    for (const StatsCase& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        prefs().set_int(keys::kLQ, 1000);
        start_run(c.mode, c.clock, c.night);
        offer->SwordIntro = weapon_records();
        for (auto [k, d] : c.damage) box->stats.damage[static_cast<std::size_t>(k)] = d;
        box->stats.kills = c.kills;
        player->playerLevel = c.level;
        if (c.boss_damage >= 0) spawn_boss(c.boss_damage);
        game_over();

        // The endless stage ends on the talent panel, the others on the reward panel, and the same
        // view has to show with either.
        engine::Entity& shown = c.mode == 1 ? *talent_panel : *lq_panel;
        EXPECT_TRUE(shown.active());
        EXPECT_TRUE(stats_view->entity().active()) << "the view shows with its panel";
        for (std::size_t i = 0; i < stats_view->rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            const auto& row = stats_view->rows[i];
            // The view has a fixed set of rows; those beyond the weapons that did damage must be
            // hidden, and their contents do not matter.
            if (i >= c.rows.size()) {
                EXPECT_FALSE(row.row->active());
                continue;
            }
            ASSERT_TRUE(row.row->active());
            EXPECT_EQ(text(row.name), c.rows[i].name);
            EXPECT_EQ(text(row.value), c.rows[i].value);
            EXPECT_TRUE(row.bar->fill_enabled());
            EXPECT_NEAR(row.bar->fill_amount(), c.rows[i].fill, 1e-5f);
        }
        EXPECT_FALSE(stats_view->emptyText->visible());
        EXPECT_EQ(text(stats_view->killText), std::to_string(c.kills));
        EXPECT_EQ(text(stats_view->timeText), c.time);
        EXPECT_EQ(text(stats_view->levelText), std::to_string(c.level));

        // The reward itself is as without the view.
        EXPECT_EQ(text(ui->LQText), c.reward_line);
        EXPECT_EQ(prefs().get_int(keys::kLQ), 1000 + c.paid);
        EXPECT_EQ(double_button->interactable(), c.mode != 2);
    }
}

TEST_F(GameUITest, RunWithoutDamageShowsTheEmptyLineInsteadOfBars) {
    prefs().set_int(keys::kLQ, 0);
    // The full 480 s are still left, so both the time survived and the reward are 0.
    start_run(0, 480, 0);
    offer->SwordIntro = weapon_records();
    game_over();
    for (const auto& row : stats_view->rows) EXPECT_FALSE(row.row->active());
    EXPECT_TRUE(stats_view->emptyText->visible());
    EXPECT_EQ(text(stats_view->emptyText), "本局未造成伤害");
    EXPECT_EQ(text(stats_view->killText), "0");
    EXPECT_EQ(text(stats_view->timeText), "0:00");
    EXPECT_EQ(text(ui->LQText), "获得灵气：0");
}

TEST_F(GameUITest, GameOverWithoutAStatisticsViewStillPays) {
    prefs().set_int(keys::kLQ, 0);
    start_run(0, 0, 0);
    // The view is optional: without one the controller must skip the statistics and still pay,
    // fill the text and open the panel. Damage is booked so that there would be something to list.
    ui->statsView = nullptr;
    box->stats.damage[0] = 10;
    game_over();
    EXPECT_EQ(text(ui->LQText), "获得灵气：150");
    EXPECT_EQ(prefs().get_int(keys::kLQ), 150);
    EXPECT_TRUE(lq_panel->active());
}

}  // namespace
