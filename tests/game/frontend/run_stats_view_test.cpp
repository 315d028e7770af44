// The run's statistics block: how the tallies turn into rows and figures, and how the block
// sits on the night battle's reward panel.
#include "game/frontend/run_stats_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "game/frontend/game_ui_controller.h"
#include "game/screens/battle_fixture.h"

namespace {

using game::RunStats;
using game::RunStatsView;

// A weapon's item number is its place in the inventory, so the first name given here belongs to
// weapon 0, the second to weapon 1 and so on. Only the name of each record is set.
game::Inventory named(std::vector<const char*> names) {
    game::Inventory inv;
    for (const char* n : names) {
        game::SwordDate d;
        d.swordName = n;
        inv.SwrodIntroduction.push_back(d);
    }
    return inv;
}

TEST(RunStatsRows, ListOnlyWeaponsThatDealtDamageLargestFirst) {
    // NaN compares false with everything, so a filter that merely drops tallies at or below zero
    // would let it through. The second case pins that it yields no row.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        int weapon;
        const char* name;
        float share;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> damage;
        std::vector<Row> rows;
    };
    // A share is the weapon's damage divided by the largest tally, not by the total: with 10, 40
    // and 20 the shares are 0.25, 1 and 0.5. Equal tallies fall back to ascending item number,
    // which keeps the order fixed. Weapon 11 lies past the three records, and its made-up name
    // counts from one, hence 12.
    const Case cases[] = {
        {"nothing dealt", {}, {}},
        {"zero, negative and NaN tallies are no damage", {{0, 0.0}, {1, -5.0}, {2, kNaN}}, {}},
        {"one weapon has the full bar", {{2, 0.5}}, {{2, "丙", 1.0f}}},
        {"largest first, shares of the largest",
         {{0, 10}, {1, 40}, {2, 20}},
         {{1, "乙", 1.0f}, {2, "丙", 0.5f}, {0, "甲", 0.25f}}},
        {"equal damage in item-number order",
         {{2, 7}, {0, 7}, {1, 7}},
         {{0, "甲", 1.0f}, {1, "乙", 1.0f}, {2, "丙", 1.0f}}},
        {"a weapon without a record gets a made-up name",
         {{11, 3}, {0, 6}},
         {{0, "甲", 1.0f}, {11, "法宝12", 0.5f}}},
    };
    const game::Inventory weapons = named({"甲", "乙", "丙"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunStats stats;
        for (auto [k, d] : c.damage) stats.damage[static_cast<std::size_t>(k)] = d;
        const auto rows = game::weapon_damage_rows(stats, weapons);
        // This has to stop the test on a mismatch, since the loop below indexes the expected rows
        // by the actual row count.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i);
            EXPECT_EQ(rows[i].weapon, c.rows[i].weapon);
            EXPECT_EQ(rows[i].name, c.rows[i].name);
            EXPECT_FLOAT_EQ(rows[i].share, c.rows[i].share);
        }
    }
}

TEST(RunStatsFigures, TimeSurvivedByStageAsMinutesAndSeconds) {
    struct Case {
        int mode, clock;
        const char* text;
    };
    // Modes 0 and 2 count down from 480, so a clock at 415 means 65 seconds survived, or 1:05.
    // Mode 1 counts up and its clock is the time itself. Minutes do not roll over into hours: 3725
    // seconds read 62:05. Both 480 - 500 and a clock of -3 come out negative and are held at zero.
    const Case cases[] = {
        {0, 480, "0:00"}, {0, 0, "8:00"},     {0, 415, "1:05"}, {2, 1, "7:59"}, {1, 0, "0:00"},
        {1, 59, "0:59"},  {1, 3725, "62:05"}, {0, 500, "0:00"},  // a clock past its start never
                                                                 // reads as negative time
        {1, -3, "0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " clock " << c.clock);
        EXPECT_EQ(game::clock_text(game::survived_seconds(c.mode, c.clock)), c.text);
    }
}

TEST(RunStatsFigures, DamageFitsItsColumn) {
    struct Case {
        double damage;
        const char* text;
    };
    // The value is first rounded to a whole number and only then given a unit, so 99999.6 becomes
    // 100000 and reads 10.0万. With a unit, the single decimal is cut off and not rounded: 129999
    // gives 12.9万, and 99999999 stays at 9999.9万 instead of growing to 10000.0万.
    const Case cases[] = {
        {0, "0"},
        {12.4, "12"},
        {12.5, "13"},
        {99999, "99999"},
        {99999.6, "10.0万"},
        {123456, "12.3万"},
        {129999, "12.9万"},
        {99999999, "9999.9万"},
        {123456789, "1.2亿"},
        {-4, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(game::damage_text(c.damage), c.text);
    }
}

// One view is shown three times with ever fewer weapons, so anything left over from the previous
// call would be caught.
TEST(RunStatsViewShow, ShowingAgainHidesRowsNoLongerHeld) {
    test::GameHarness game;
    engine::World& w = game.world();
    RunStatsView& view = game::build_run_stats_view(w, w.create("Panel"), engine::Vec2{});
    const game::Inventory weapons = named({"甲", "乙", "丙"});

    RunStats full;
    full.damage = {3, 2, 1};
    view.Show(full, weapons, 0, 0, 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view.rows[static_cast<std::size_t>(i)].row->active());
    EXPECT_FALSE(view.emptyText->visible());

    RunStats one;
    // Rows are filled by rank, not by item number: weapon 1 now lands in row 0, which held weapon
    // 0 a moment ago, so its name and bar must both be rewritten.
    one.damage[1] = 5;
    view.Show(one, weapons, 0, 0, 1);
    EXPECT_EQ(view.rows[0].name->text(), "乙");
    EXPECT_FLOAT_EQ(view.rows[0].bar->fill_amount(), 1.0f);
    EXPECT_FALSE(view.rows[1].row->active());
    EXPECT_FALSE(view.rows[2].row->active());

    view.Show(RunStats{}, weapons, 0, 0, 1);
    EXPECT_FALSE(view.rows[0].row->active());
    EXPECT_TRUE(view.emptyText->visible());
}

// Plays a real battle up to the reward panel and compares what is laid out there. The tests call
// open() first, because the accessors reach into the live screen, and then fall() to end the run.
class RewardPanelStatsTest : public test::BattleTest {
protected:
    game::GameUIController& ui() { return *game::GameUIController::gameUIController; }
    // Rectangles are taken in canvas coordinates, so elements under different parents can be
    // compared directly.
    engine::Rect rect_of(const char* name) {
        return h->find(name).get<engine::UiRect>()->canvas_rect();
    }
    // Y grows downwards here, and shared edges still count as inside.
    static bool inside(const engine::Rect& in, const engine::Rect& out) {
        const auto a = in.top_left(), b = in.bottom_right();
        const auto c = out.top_left(), d = out.bottom_right();
        return a.x >= c.x && a.y >= c.y && b.x <= d.x && b.y <= d.y;
    }
    // The comparisons are strict, so rectangles that merely touch do not overlap: spans 0 to 10
    // and 10 to 20 fail on 10 < 10.
    static bool overlap(const engine::Rect& p, const engine::Rect& q) {
        const auto a = p.top_left(), b = p.bottom_right();
        const auto c = q.top_left(), d = q.bottom_right();
        return a.x < d.x && c.x < b.x && a.y < d.y && c.y < b.y;
    }
    // Answers an open level-up offer with its first card, then deals one blow of a million damage
    // and waits until the reward panel is up.
    void fall() {
        if (offer().is_open()) offer().skillButton[0]->click();
        player().GetHurt(1.0e6f);
        wait_out_death_beat();
        ASSERT_TRUE(ui().LQPanel->active());
    }
};

TEST_F(RewardPanelStatsTest, ARealRunsDamageReachesTheRewardPanel) {
    open();
    run_taking_left_cards(20.0);
    fall();
    ASSERT_TRUE(ui().statsView);
    RunStatsView& view = *ui().statsView;
    const RunStats& stats = game::GlobalToolBox::globalToolBox->stats;
    ASSERT_GT(stats.total_damage(), 0.0) << "twenty seconds of waves are enough for a hit";
    // The expected rows come from the same function tested above, so this test covers the way from
    // the tallies to the panel, not the sorting.
    const auto rows = game::weapon_damage_rows(stats, offer().SwordIntro);
    // Without this the loop could pass without checking a single row.
    ASSERT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        ASSERT_TRUE(view.rows[i].row->active());
        // Named as the shipped weapon it is, not by a made-up name.
        EXPECT_EQ(view.rows[i].name->text(), offer().SwordIntro.at(rows[i].weapon)->swordName);
        EXPECT_TRUE(offer().mySkills.contains(rows[i].weapon)) << "only weapons taken hit";
    }
    EXPECT_EQ(view.levelText->text(), std::to_string(player().playerLevel));
    // The night clock counts down: what is shown is what has gone.
    EXPECT_EQ(view.timeText->text(),
              game::clock_text(480 - game::GlobalToolBox::globalToolBox->time));
}

TEST_F(RewardPanelStatsTest, TheBlockFitsTheCardAndLeavesTheButtonsFree) {
    open();
    game::RunStats& stats = game::GlobalToolBox::globalToolBox->stats;
    // Gives every weapon slot a positive tally to force the fullest list. It must happen before
    // fall(), which ends the run and brings the panel up.
    for (std::size_t k = 0; k < stats.damage.size(); ++k) stats.damage[k] = 1000.0 + double(k);
    fall();
    const engine::Entity& card = *ui().LQPanel->find_child("Frame");
    const engine::Rect frame = card.get<engine::UiRect>()->canvas_rect();
    EXPECT_TRUE(inside(frame, engine::Canvas::rect()));
    // The block lies in the card and the card in the canvas, so the block is on screen as well.
    const engine::Rect view = rect_of("RunStatsView");
    EXPECT_TRUE(inside(view, frame));
    const char* neighbours[] = {"LQTitle", "LQText", "doubleButton", "LQBackButton"};
    for (const char* n : neighbours) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(inside(rect_of(n), frame));
        EXPECT_FALSE(overlap(rect_of(n), view));
    }
    // With every weapon listed, the last row still lies inside the block.
    for (int i = 0; i < RunStatsView::kRows; ++i) {
        // Row entities are numbered from zero, so the last one checked is kRows - 1.
        const std::string row = "RunStatsRow" + std::to_string(i);
        SCOPED_TRACE(row);
        EXPECT_TRUE(h->find(row).active());
        EXPECT_TRUE(inside(rect_of(row.c_str()), view));
    }
    EXPECT_EQ(h->find("doubleButton").get<engine::Text>()->text(), "看广告双倍");
    EXPECT_EQ(h->find("LQBackButton").get<engine::Text>()->text(), "返回主页");
}

}  // namespace
