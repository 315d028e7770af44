// The talent panels drawn under a real (virtual) display: every picture they name exists (a
// missing one draws magenta) and every glyph is in the font. The screenshots stay in the
// build tree (talent_panel.png, main_talent_ad.png, main_talent_mine.png) for a look.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/panel_drawing.h"
#include "engine/headless/headless_services.h"
#include "engine/sdl/sdl_app.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/main_talent_screen.h"
#include "game/meta/talent_controller.h"
#include "game/screens/game_stack.h"

namespace {

// Draws three frames of the World `set_up` prepares and saves them to `shot`; then checks the
// glyphs and the pictures.
void draw_and_check(const std::string& shot, const std::function<void(engine::World&)>& set_up) {
    engine::SdlOptions o;
    o.renderer = "software";
    o.pace = false;
    o.frames = 3;
    o.screenshot_path = test::own_shot(shot);
    engine::SdlApp app(o);
    ASSERT_TRUE(app.ok()) << app.error() << " (is a display set? scripts/test starts Xvfb)";
    ASSERT_TRUE(test::add_shipped_sprites(app));
    const std::size_t line_breaks = test::count_line_breaks(app);

    engine::HeadlessServices fakes;
    {
        game::GameStack stack(fakes.services(), nullptr, 3);
        game::register_screens(stack);
        set_up(stack.world());
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(app.run(stack.world()), 0) << app.screenshot_error();
    }
    EXPECT_EQ(app.text().missing_glyphs(), line_breaks);

    EXPECT_EQ(test::magenta_pixels(o.screenshot_path), 0) << "a picture the panel names is missing";
    test::keep_shot(shot);
}

TEST(TalentPanelDrawing, ABagOfTwelveDrawsEveryPictureAndGlyph) {
    test::EndlessPanelScreen screen;
    draw_and_check(VANTOREL_TALENT_PANEL_SHOT, [&](engine::World& world) {
        screen.register_in(world, test::shipped_weapons());
        world.load_screen_now(game::kEndlessScene);
        world.frame(engine::RealSeconds{1.0f / 60.0f});
        screen.game_over(world, 12 * 60 + 30);
        game::TalentController& talents = *screen.talents;
        ASSERT_EQ(talents.bag().size(), 12u);
        // The weapon of the first talent has one equipped, so both halves of the comparison show.
        game::TalentData mine = talents.bag()[1];
        mine.index = talents.bag()[0].index;
        mine.TalentName = talents.bag()[0].TalentName;
        game::GlobalToolBox::talentInventory.talentDatas[static_cast<std::size_t>(mine.index)] =
            mine;
        talents.currentClickTalentNum = 0;
        talents.TalentComparisonShow();
    });
}

// Each face with what it shows after a draw: the ad face with a slot picked, the equipped
// view with the equipped talent touched.
TEST(TalentPanelDrawing, TheMainScreensFacesDrawEveryPictureAndGlyph) {
    for (bool ad_face : {true, false}) {
        SCOPED_TRACE(ad_face);
        test::MainTalentScreen screen;
        const std::string shot = std::string(VANTOREL_MAIN_TALENT_PANEL_SHOT_DIR) +
                                 (ad_face ? "/main_talent_ad.png" : "/main_talent_mine.png");
        draw_and_check(shot, [&](engine::World& world) {
            screen.register_in(world, test::shipped_weapons());
            world.load_screen_now(test::MainTalentScreen::kName);
            world.frame(engine::RealSeconds{1.0f / 60.0f});
            screen.panel->set_active(true);
            screen.main->TalentPanelADButtonDown();
            screen.draws->GetTalentAgainCallBack();  // what a watched video pays
            ASSERT_EQ(screen.draws->bag().size(), 5u);
            screen.draws->currentClickTalentNum = 0;
            const int weapon = screen.draws->bag()[0].index;
            screen.draws->EquipButtonDown();
            if (ad_face) {
                screen.draws->currentClickTalentNum = 0;
                screen.draws->TalentComparisonShow();
                return;
            }
            screen.draws->BreakDownTalent();
            screen.draws->TalentPanelADBackButtonDown();
            ASSERT_EQ(world.find_with_tag("MyTalentGrid")->children().size(), 1u);
            screen.mine->currentClickTalentIndex = weapon;
            screen.mine->CurrentTalentAttributeShow();
        });
    }
}

}  // namespace
