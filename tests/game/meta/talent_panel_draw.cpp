// The talent panels drawn under a real (virtual) display: every picture they name exists (a
// missing one draws magenta) and every glyph is in the font. The screenshots stay in the
// build tree (talent_panel.png, main_talent_ad.png, main_talent_mine.png) for a look.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/headless/headless_services.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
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
    o.screenshot_path = shot;
    engine::SdlApp app(o);
    ASSERT_TRUE(app.ok()) << app.error() << " (is a display set? scripts/test starts Xvfb)";
    std::ifstream in(game::default_content_dir() + "/sprites.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto art = engine::parse_sprite_file(text.str(), error);
    ASSERT_TRUE(art) << error;
    app.sprites().add(std::move(*art));
    // The text renderer counts a line break as a glyph the font lacks, once per pixel size; the
    // comparison lines break, so those are counted first, at every size the panel could use.
    for (int px = 8; px <= 96; ++px) app.text().measure("\n", px);
    const std::size_t line_breaks = app.text().missing_glyphs();

    engine::HeadlessServices fakes;
    {
        game::GameStack stack(fakes.services(), nullptr, 3);
        game::register_screens(stack);
        set_up(stack.world());
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(app.run(stack.world()), 0) << app.screenshot_error();
    }
    EXPECT_EQ(app.text().missing_glyphs(), line_breaks);

    SDL_Surface* loaded = IMG_Load(o.screenshot_path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    int magenta = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            magenta += (p & 0xFFFFFFu) == 0xFF00FFu;
        }
    }
    SDL_FreeSurface(s);
    EXPECT_EQ(magenta, 0) << "a picture the panel names is missing";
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
