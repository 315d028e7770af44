// The talent panel as a player reads it: every text large enough and standing out from the
// picture under it, and the bag's slots inside the grid at both cell sizes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "common/game_harness.h"
#include "common/readability.h"
#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/content/battle_content.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"

namespace {

// Ends an endless run at time zero in SetUp and then measures the talent panel that follows, using
// canvas rectangles and the shipped sprites. Each test swaps the panel's bag for a made one
// through ShowBag, so slot counts and text lengths do not depend on what the run drew.
class TalentPanelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        sprites = test::shipped_sprites();
        screen.register_in(game.world(), weapons);
        game.load(game::kEndlessScene);
        game.frame();
        screen.game_over(game.world(), 0);
    }

    game::TalentData talent(int weapon, int grade) {
        game::TalentData t;
        t.index = weapon;
        t.TalentName = weapons.at(weapon)->swordName;
        t.level = grade;
        t.Introducion = {"攻击增加20%", "数量增加1(逐级增加)", "圣·攻击间隔缩短10%"};
        return t;
    }
    std::vector<game::TalentData> bag_of(int n) {
        std::vector<game::TalentData> bag;
        // Weapons repeat every twelve entries and grades every three, so entry 14 is weapon 2 at
        // grade 2, the same as entry 2.
        for (int i = 0; i < n; ++i) bag.push_back(talent(i % 12, i % 3));
        return bag;
    }
    test::GameHarness game;
    game::Inventory weapons = test::shipped_weapons();
    test::EndlessPanelScreen screen;
    nlohmann::json sprites;
};

TEST_F(TalentPanelLayoutTest, EveryTextIsAtLeastFortyPixelsAndStandsOutFromItsPicture) {
    screen.talents->ShowBag(bag_of(12));
    screen.talents->currentClickTalentNum = 2;
    screen.talents->TalentComparisonShow();
    // The lower bound keeps the test from passing on a panel that shows hardly any text; twelve of
    // it matches the bag's size.
    EXPECT_GE(test::expect_readable(*screen.panel, sprites), 12u + 9u);
}

TEST_F(TalentPanelLayoutTest, TheGridHoldsTwentyFiveNormalSlotsOrThirtySixSmallOnes) {
    const engine::Rect grid = game.find("SlotGrid").get<engine::UiRect>()->canvas_rect();
    const engine::Rect card = game.find("Frame").get<engine::UiRect>()->canvas_rect();
    EXPECT_TRUE(test::rect_inside(card, grid));
    // 25 has to come first: the small cell size set for 36 is never put back.
    for (int n : {25, 36}) {
        SCOPED_TRACE(n);
        auto& cells = game.find("SlotGrid");
        if (n > 25) cells.get<engine::GridLayout>()->set_cell_size(game::kSmallTalentCell);
        screen.talents->ShowBag(bag_of(n));
        // Also shows that ShowBag replaces the old slots: if it added to them, the second pass
        // would find 61.
        ASSERT_EQ(cells.children().size(), static_cast<std::size_t>(n));
        for (const engine::Entity* slot : cells.children()) {
            EXPECT_TRUE(test::rect_inside(grid, slot->get<engine::UiRect>()->canvas_rect()));
        }
    }
    // The labels and buttons below the grid.
    for (const char* name :
         {"currentClickTalentTextTitle", "equipTalentText", "EquipButton", "TalentBackButton"}) {
        SCOPED_TRACE(name);
        const engine::Rect r = game.find(name).get<engine::UiRect>()->canvas_rect();
        EXPECT_TRUE(test::rect_inside(card, r));
        // Canvas y grows downwards, so each item's top edge must lie strictly below the grid's
        // bottom edge; touching it fails.
        EXPECT_GT(r.top_left().y, grid.bottom_right().y);
    }
}

}  // namespace
