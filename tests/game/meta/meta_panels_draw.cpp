// The cultivation and spirit spring panels drawn under a real (virtual) display, each at its
// longest texts: every picture they name exists (a missing one draws magenta) and every glyph
// is in the font. The screenshots stay in the build tree (cultivation_panel.png,
// spring_panel.png) for a look at the layout.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/panel_drawing.h"
#include "engine/headless/headless_services.h"
#include "engine/sdl/sdl_app.h"
#include "game/core/saved_keys.h"
#include "game/meta/main_panels_screen.h"
#include "game/screens/game_stack.h"

namespace {

namespace keys = game::keys;

struct Shown {
    const char* shot;
    bool spring;
};

class MetaPanelDrawing : public ::testing::TestWithParam<Shown> {};

TEST_P(MetaPanelDrawing, DrawsEveryPictureAndGlyph) {
    engine::SdlOptions o;
    o.renderer = "software";
    o.pace = false;
    o.frames = 3;
    const std::string shot = std::string(VANTOREL_META_PANEL_SHOT_DIR) + "/" + GetParam().shot;
    o.screenshot_path = test::own_shot(shot);
    engine::SdlApp app(o);
    ASSERT_TRUE(app.ok()) << app.error() << " (is a display set? scripts/test starts Xvfb)";
    ASSERT_TRUE(test::add_shipped_sprites(app));
    const std::size_t line_breaks = test::count_line_breaks(app);

    engine::HeadlessServices fakes;
    // Every digit and both the countdown and the count on show at some point of the run.
    fakes.preferences.set_int(keys::kPlayerLevel, 398);
    fakes.preferences.set_int(keys::kGlobalExpSpeedLevel, 14);
    fakes.preferences.set_int(keys::kLQ, INT_MAX);
    fakes.preferences.set_int(keys::kNightLevel, 397);
    fakes.preferences.set_string(keys::kNetWorkDate, "2024-01-01");
    fakes.preferences.set_int(keys::kQDNums, 4);
    fakes.preferences.set_string(keys::kLocalTime, "11:59:59");
    {
        game::GameStack stack(fakes.services(), nullptr, 3);
        engine::World& world = stack.world();
        test::MainPanelsScreen screen;
        screen.register_in(world);
        world.load_screen_now(test::MainPanelsScreen::kName);
        (GetParam().spring ? screen.spring : screen.cultivation)->set_active(true);
        ASSERT_EQ(app.run(world), 0) << app.screenshot_error();
    }
    EXPECT_EQ(app.text().missing_glyphs(), line_breaks);
    EXPECT_EQ(test::magenta_pixels(o.screenshot_path), 0) << "a picture the panel names is missing";
    test::keep_shot(shot);
}

std::string panel_name(const ::testing::TestParamInfo<Shown>& shown) {
    return shown.param.spring ? "Spring" : "Cultivation";
}

INSTANTIATE_TEST_SUITE_P(Panels, MetaPanelDrawing,
                         ::testing::Values(Shown{"cultivation_panel.png", false},
                                           Shown{"spring_panel.png", true}),
                         panel_name);

}  // namespace
