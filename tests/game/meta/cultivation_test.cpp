// The cultivation panel as the player uses it: what both tracks show for what is saved (saved
// values out of range included), buying on each track with its refusals, and how the panel
// reads.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "common/readability.h"
#include "game/core/saved_keys.h"
#include "game/meta/cultivation_panel.h"
#include "game/meta/main_panels_screen.h"

namespace {

namespace keys = game::keys;

// Runs against the main panels screen with preferences held by the harness. A test writes the
// saved values, shows the panel so that they are read, presses buttons by name and compares
// labels, saved values and toasts.
class CultivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.register_in(game.world());
        game.load(test::MainPanelsScreen::kName);
        game.frame();
    }

    engine::Preferences& prefs() { return game.services.preferences; }
    // Writes straight to the preferences, so values that no purchase could produce can be tried
    // too. The panel does not notice until it is shown again, so call open afterwards. The default
    // night of 0 leaves the experience track locked.
    void save(int player_level, int exp_level, int lq, int night = 0) {
        prefs().set_int(keys::kPlayerLevel, player_level);
        prefs().set_int(keys::kGlobalExpSpeedLevel, exp_level);
        prefs().set_int(keys::kLQ, lq);
        prefs().set_int(keys::kNightLevel, night);
    }
    // Shows the panel afresh, as the main menu's button does.
    void open() {
        // Switched off first, because activating a panel that is already active would not count as
        // showing it. Toasts are cleared last, so those a test reads come from its own presses.
        screen.cultivation->set_active(false);
        screen.cultivation->set_active(true);
        game.services.toasts.clear();
    }
    std::vector<std::string> toasts() { return game.services.toasts.texts(); }
    std::string main_track() { return game.label("currentText"); }

    // The expected label: p is the level, followed by the percentages for attack, blood, damage
    // reduction and recovery, in that order. The percentages are passed in finished, so the tests
    // state them outright.
    static std::string summary(int p, int a, int h, int r, int g) {
        return "当前修练至第" + std::to_string(p) + "层\n攻击加成" + std::to_string(a) +
               "%\n血量加成" + std::to_string(h) + "%\n减伤加成" + std::to_string(r) +
               "%\n恢复加成" + std::to_string(g) + "%\n";
    }

    test::GameHarness game;
    test::MainPanelsScreen screen;
};

TEST(CultivationBonus, IsTheCeilingOfTheSinglePrecisionPowerLessAHundred) {
    // Each level multiplies by 1.15: for 2 that is 132.25, less 100 is 32.25, rounded up to 33.
    const int expected[] = {0, 15, 33, 53, 75, 102, 132, 167, 206};
    for (int x = 0; x < 9; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(game::cultivation_bonus(x), expected[x]);
    }
    // Where doubles would show one more: the power at 48, the product at 85.
    EXPECT_EQ(game::cultivation_bonus(48), 81840);
    EXPECT_EQ(game::cultivation_bonus(85), 14431539);
    // The top level's stats (100 each) still fit an int: 1.15^100 is about 1.17e6.
    EXPECT_GT(game::cultivation_bonus(100), 117'000'000);
    // A range is enough here, as the point is the size: the value stays far below the int limit of
    // 2147483647.
    EXPECT_LT(game::cultivation_bonus(100), 118'000'000);
}

TEST(CultivationPrices, StepEveryFourLevelsAndNeverFallBelowTheFirst) {
    struct Case {
        int level, main_price, exp_price;
    };
    // The main price is 100 plus 50 for every four full levels: 14 holds three, giving 250. The
    // experience price is 200 times the next level: 14 gives 15 * 200 = 3000. Negative levels are
    // priced as 0, down to INT_MIN.
    const Case cases[] = {{0, 100, 200},  {3, 100, 800},   {4, 150, 1000}, {7, 150, 1600},
                          {8, 200, 1800}, {14, 250, 3000}, {-1, 100, 200}, {INT_MIN, 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(game::player_level_price(c.level), c.main_price);
        EXPECT_EQ(game::exp_speed_level_price(c.level), c.exp_price);
    }
}

TEST_F(CultivationTest, ThePanelShowsBothTracksAndTheBalanceAsSaved) {
    // 400 main levels shared among four stats make 100 each, so at the top the four show this same
    // bonus.
    const int top = game::cultivation_bonus(100);
    struct Case {
        const char* what;
        int player_level, exp_level, lq;
        std::string current, level_up, ng, ng_up, lq_text;
    };
    // Main levels go round attack, blood, reduction and recovery. Level 5 is one full round plus
    // one, so attack has two steps (33%) and the others one (15%), and blood is next. Level 11
    // leaves recovery one step behind at 33%. The experience bonus is 2% per level.
    const Case cases[] = {
        {"a new player", 5, 0, 1000, summary(5, 33, 15, 15, 15),
         "下一层需150灵气:血量增加当前值的15%", "当前修练至第0层\n（最高15层）\n当前基础经验加成0%",
         "下一层需200灵气：经验加成增加2%", "灵气：1000"},
        {"nothing saved", 0, 0, 0, summary(0, 0, 0, 0, 0), "下一层需100灵气:攻击增加当前值的15%",
         "当前修练至第0层\n（最高15层）\n当前基础经验加成0%", "下一层需200灵气：经验加成增加2%",
         "灵气：0"},
        {"level 11, exp 14", 11, 14, 37, summary(11, 53, 53, 53, 33),
         "下一层需200灵气:恢复增加当前值的15%",
         "当前修练至第14层\n（最高15层）\n当前基础经验加成28%", "下一层需3000灵气：经验加成增加2%",
         "灵气：37"},
        {"negative saves read as 0", -8, -3, -50, summary(0, 0, 0, 0, 0),
         "下一层需100灵气:攻击增加当前值的15%", "当前修练至第0层\n（最高15层）\n当前基础经验加成0%",
         "下一层需200灵气：经验加成增加2%", "灵气：0"},
        {"huge saves read as the tops", INT_MAX, INT_MAX, INT_MAX, summary(400, top, top, top, top),
         "下一层需5100灵气:攻击增加当前值的15%",
         "当前修练至第15层\n（最高15层）\n当前基础经验加成30%", "下一层需3200灵气：经验加成增加2%",
         "灵气：2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(c.player_level, c.exp_level, c.lq);
        // For the case with nothing saved, the key is removed altogether, so the label shows what
        // a missing level reads as and not a stored 0.
        if (c.player_level == 0) prefs().remove(keys::kPlayerLevel);
        open();
        EXPECT_EQ(main_track(), c.current);
        EXPECT_EQ(game.label("LevelUpButton"), c.level_up);
        EXPECT_EQ(game.label("NGText"), c.ng);
        EXPECT_EQ(game.label("NGUpButton"), c.ng_up);
        EXPECT_EQ(game.label("LQText"), c.lq_text);
    }
}

TEST_F(CultivationTest, TheLabelsAreReadAgainEachTimeThePanelIsShown) {
    save(5, 0, 1000);
    open();
    // Makes sure the old balance was on show, so the later 4321 proves a second reading.
    ASSERT_EQ(game.label("LQText"), "灵气：1000");
    // Changed elsewhere (a run's reward) while the panel is hidden.
    screen.cultivation->set_active(false);
    save(9, 2, 4321);
    screen.cultivation->set_active(true);
    EXPECT_EQ(game.label("LQText"), "灵气：4321");
    // Level 9 is two full rounds plus one step: attack has three steps (53%), the others two
    // (33%). At experience level 2 the next one costs 3 * 200 = 600.
    EXPECT_EQ(main_track(), summary(9, 53, 33, 33, 33));
    EXPECT_EQ(game.label("NGUpButton"), "下一层需600灵气：经验加成增加2%");
}

TEST_F(CultivationTest, BuyingAMainLevelNeedsItsPriceAndStopsAtTheTop) {
    struct Case {
        const char* what;
        int level, lq;
        int level_after, lq_after;
        std::vector<std::string> toasts;
    };
    // Level 5 costs 150, so that balance buys and leaves 0, while 149 is refused with nothing
    // changed. A saved -9 counts as 0 and becomes 1, not -8. A level beyond 400 is refused but
    // stays saved as it was.
    const Case cases[] = {
        {"exactly the price", 5, 150, 6, 0, {}},
        {"one short", 5, 149, 5, 149, {"灵气不足"}},
        {"first level", 0, 1000, 1, 900, {}},
        {"a negative balance", 0, -500, 0, -500, {"灵气不足"}},
        {"a negative level costs what level 0 does", -9, 100, 1, 0, {}},
        {"the top", 400, INT_MAX, 400, INT_MAX, {"已修练至最高层级400层"}},
        {"past the top", 5000, INT_MAX, 5000, INT_MAX, {"已修练至最高层级400层"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(c.level, 0, c.lq);
        open();
        ASSERT_TRUE(game.press("LevelUpButton"));
        EXPECT_EQ(prefs().get_int(keys::kPlayerLevel), c.level_after);
        EXPECT_EQ(prefs().get_int(keys::kLQ), c.lq_after);
        EXPECT_EQ(toasts(), c.toasts);
        // An empty toast list marks the cases where the purchase went through; there the labels
        // must have been renewed at once, without showing the panel again.
        if (c.toasts.empty()) {
            EXPECT_EQ(game.label("LQText"), "灵气：" + std::to_string(c.lq_after));
            // Only the first line is compared, as the percentages below it are covered by the
            // other tests.
            EXPECT_EQ(main_track().substr(0, main_track().find('\n')),
                      "当前修练至第" + std::to_string(c.level_after) + "层");
        }
    }
}

TEST_F(CultivationTest, FromLevelZeroEachLevelRaisesTheNextStatInTurn) {
    save(0, 0, 10'000);
    open();
    // The bonus just bought and the stat named on the button move on together: after level 1
    // attack has 15% and the button offers blood. The fifth level returns to attack and lifts it
    // to 33%.
    const std::string after[] = {summary(1, 15, 0, 0, 0), summary(2, 15, 15, 0, 0),
                                 summary(3, 15, 15, 15, 0), summary(4, 15, 15, 15, 15),
                                 summary(5, 33, 15, 15, 15)};
    const char* next[] = {"血量", "减伤", "恢复", "攻击", "血量"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_TRUE(game.press("LevelUpButton"));
        EXPECT_EQ(main_track(), after[i]);
        EXPECT_NE(game.label("LevelUpButton").find(next[i]), std::string::npos);
    }
    // Levels 1 to 4 cost 100 each and the fifth 150, so 550 is gone and 9450 remains.
    EXPECT_EQ(prefs().get_int(keys::kLQ), 10'000 - 4 * 100 - 150);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(CultivationTest, TheExpTrackOpensAtTheThirdNightAndEndsAtFifteen) {
    struct Case {
        const char* what;
        int night, level, lq;
        int level_after, lq_after;
        std::vector<std::string> toasts;
    };
    // The track needs a saved night of at least 3, whatever the balance. At level 15 with nothing
    // to spend, the toast names the top and not the missing balance, so the top is checked first.
    // Level 14 costs 15 * 200 = 3000, and a saved -6 counts as 0 and becomes 1.
    const Case cases[] = {
        {"two nights, however rich", 2, 0, 100'000, 0, 100'000, {"通过前三关后方可修炼"}},
        {"a negative night", -40, 0, 100'000, 0, 100'000, {"通过前三关后方可修炼"}},
        {"level 15 refuses before the balance", 3, 15, 0, 15, 0, {"已修练至最高层级15层"}},
        {"past 15 reads as 15", 3, 99, 100'000, 99, 100'000, {"已修练至最高层级15层"}},
        {"one short", 3, 0, 199, 0, 199, {"灵气不足"}},
        {"exactly the price", 3, 0, 200, 1, 0, {}},
        {"the last level", 7, 14, 3000, 15, 0, {}},
        {"a negative level costs what level 0 does", INT_MAX, -6, 200, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save(5, c.level, c.lq, c.night);
        open();
        ASSERT_TRUE(game.press("NGUpButton"));
        EXPECT_EQ(prefs().get_int(keys::kGlobalExpSpeedLevel), c.level_after);
        EXPECT_EQ(prefs().get_int(keys::kLQ), c.lq_after);
        // Both tracks spend the same balance, but a purchase here must leave the main level alone.
        EXPECT_EQ(prefs().get_int(keys::kPlayerLevel), 5);
        EXPECT_EQ(toasts(), c.toasts);
        if (c.toasts.empty()) {
            EXPECT_EQ(game.label("NGText"), "当前修练至第" + std::to_string(c.level_after) +
                                                "层\n（最高15层）\n当前基础经验加成" +
                                                std::to_string(2 * c.level_after) + "%");
        }
    }
}

TEST_F(CultivationTest, EveryTextIsAtLeastFortyPixelsAndStandsOutFromItsPicture) {
    // The highest levels and the largest balance give long numbers, which are hard on the layout.
    save(400, 15, INT_MAX);
    open();
    // The lower bound on the result keeps the test from passing on a panel where too few texts
    // were found to check.
    EXPECT_GE(test::expect_readable(*screen.cultivation, test::shipped_sprites()), 9u);
}

TEST_F(CultivationTest, BackHidesThePanel) {
    open();
    ASSERT_TRUE(game.press("CultivationBackButton"));
    EXPECT_FALSE(screen.cultivation->active());
}

}  // namespace
