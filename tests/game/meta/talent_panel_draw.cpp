// The talent panel drawn under a real (virtual) display with a bag of twelve: every picture it
// names exists (a missing one draws magenta) and every glyph is in the font. The screenshot
// stays in the build tree (talent_panel.png) for a look at the layout.
#include <gtest/gtest.h>

#include "common/panel_drawing.h"
#include "engine/headless/headless_services.h"
#include "engine/sdl/sdl_app.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"
#include "game/screens/game_stack.h"

namespace {

TEST(TalentPanelDrawing, ABagOfTwelveDrawsEveryPictureAndGlyph) {
    engine::SdlOptions o;
    o.renderer = "software";
    o.pace = false;
    o.frames = 3;
    o.screenshot_path = VANTOREL_TALENT_PANEL_SHOT;
    engine::SdlApp app(o);
    ASSERT_TRUE(app.ok()) << app.error() << " (is a display set? scripts/test starts Xvfb)";
    ASSERT_TRUE(test::add_shipped_sprites(app));
    const std::size_t line_breaks = test::count_line_breaks(app);

    engine::HeadlessServices fakes;
    {
        game::GameStack stack(fakes.services(), nullptr, 3);
        game::register_screens(stack);
        engine::World& world = stack.world();
        test::EndlessPanelScreen screen;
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
        ASSERT_EQ(app.run(world), 0) << app.screenshot_error();
    }
    EXPECT_EQ(app.text().missing_glyphs(), line_breaks);

    EXPECT_EQ(test::magenta_pixels(o.screenshot_path), 0) << "a picture the panel names is missing";
}

}  // namespace
