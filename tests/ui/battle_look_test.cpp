// The battle as the player sees it, drawn by the game's own painter: the player must stand out
// of a late night's crowd. With VANTOREL_SHOTS=DIR the frames are also saved there as
// battle-<night>.png (half size), the pictures docs/battle.md shows.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/game_harness.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "game/core/global_tool_box.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/build_bar.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "offscreen.h"

namespace {

// The player's outline colour, #c8ff2e: used by nothing else the battle draws.
constexpr int kOutline[3] = {0xc8, 0xff, 0x2e};

bool is_outline(std::uint32_t argb) {
    const int c[3] = {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                      static_cast<int>(argb & 0xff)};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(c[i] - kOutline[i]) > 24) return false;
    }
    return true;
}

void save_half_size(const ui_audit::Frame& f, const std::string& path) {
    SDL_Surface* full =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(f.pixels.data()), f.width,
                                           f.height, 32, f.width * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* half =
        SDL_CreateRGBSurfaceWithFormat(0, f.width / 2, f.height / 2, 32, SDL_PIXELFORMAT_ARGB8888);
    if (full && half) {
        SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(full, nullptr, half, nullptr);
        IMG_SavePNG(half, path.c_str());
    }
    SDL_FreeSurface(half);
    SDL_FreeSurface(full);
}

class BattleLook : public ::testing::Test {
protected:
    // Night `night`, the player standing still and unharmed, the leftmost card taken whenever
    // one is offered, for `seconds` of game time.
    void play(int night, double seconds) {
        game.services.preferences.set_int("NightLevel", night);
        game::GlobalToolBox::whichNight = 0;
        game::GlobalToolBox::gameMode = 0;
        game.stack.context().invulnerable = true;
        game.load(game::kFirstScene);
        for (double t = 0; t < seconds; t += 0.1) {
            if (offer().is_open()) offer().skillButton[0]->click();
            game.services.main_thread.drain();
            game.world().frame(engine::RealSeconds{0.1f});
        }
        // The last frame drawn as a phone shows it, without an offer over the field.
        if (offer().is_open()) offer().skillButton[0]->click();
        game.frame();
    }
    game::LevelUpController& offer() {
        return *game.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    }
    engine::Vec2 player_on_screen() {
        engine::Entity* cam = game.world().find_with_tag(engine::Camera::kMainTag);
        engine::CameraView view = cam->get<engine::Camera>()->view();
        view.centre = cam->position().xy();
        view.screen = engine::Canvas::kReferenceSize;
        return view.world_to_screen(game::PlayerController::palyer->entity().position().xy());
    }
    int enemies_within(float world_radius) {
        const engine::Vec2 p = game::PlayerController::palyer->entity().position().xy();
        int n = 0;
        for (const engine::Entity* e : game.world().find("Enemys")->children()) {
            if (e->active() && (e->position().xy() - p).length() < world_radius) ++n;
        }
        return n;
    }
    void maybe_save(const ui_audit::Frame& f, int night) {
        if (const char* dir = std::getenv("VANTOREL_SHOTS"); dir && *dir) {
            save_half_size(f, std::string(dir) + "/battle-" + std::to_string(night) + ".png");
        }
    }

    test::GameHarness game{7};
};

// How much of a ring of radii [inner, outer] around `c` shows the outline colour: the share of
// 72 rays that cross at least one outline pixel.
double ring_share(const ui_audit::Frame& f, engine::Vec2 c, float inner, float outer) {
    int hit = 0;
    constexpr int kRays = 72;
    for (int k = 0; k < kRays; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / kRays;
        for (float r = inner; r <= outer; r += 0.5f) {
            const int x = static_cast<int>(std::lround(c.x + r * std::cos(a)));
            const int y = static_cast<int>(std::lround(c.y + r * std::sin(a)));
            if (x < 0 || y < 0 || x >= f.width || y >= f.height) continue;
            if (is_outline(f.at(x, y))) {
                ++hit;
                break;
            }
        }
    }
    return static_cast<double>(hit) / kRays;
}

TEST_F(BattleLook, ThePlayersOutlineShowsInANightFourteenCrowd) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    play(14, 120.0);
    ASSERT_NE(game::PlayerController::palyer, nullptr);
    const ui_audit::Frame shown = screen.render(game.world());
    maybe_save(shown, 14);
    ASSERT_GE(enemies_within(3.0f), 12) << "no crowd around the player";
    // Enemies press on the player from every side; the ring must still show nearly all round
    // (damage numbers may cross it here and there).
    EXPECT_GE(ring_share(shown, player_on_screen(), 50.0f, 80.0f), 0.8);

    // Nothing else in the frame has the player's colour.
    engine::Entity& player = game::PlayerController::palyer->entity();
    player.get<engine::SpriteRenderer>()->set_enabled(false);
    for (engine::Entity* part : player.children()) {
        if (auto* art = part->get<engine::SpriteRenderer>()) art->set_enabled(false);
    }
    const ui_audit::Frame without = screen.render(game.world());
    int same = 0;
    for (std::uint32_t px : without.pixels) same += is_outline(px) ? 1 : 0;
    EXPECT_EQ(same, 0) << "pixels in the player's outline colour without the player";
}

// Regrouped by texture (as GPU renderers draw), a late crowd's frame is the frame drawn in the
// painter's order, pixel for pixel: sprites, trails, bars, icons, chips and damage numbers
// overlap everywhere in it.
TEST_F(BattleLook, ANightFourteenFrameRegroupedIsTheFrameDrawnInOrder) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    play(14, 120.0);
    engine::ScenePainter& painter = screen.painter();
    ASSERT_FALSE(painter.regrouping());  // the software renderer draws in order
    const ui_audit::Frame in_order = screen.render(game.world());
    const std::size_t runs_in_order = painter.runs_drawn();
    painter.set_regrouping(true);
    const ui_audit::Frame regrouped = screen.render(game.world());
    const std::size_t runs_regrouped = painter.runs_drawn();
    painter.set_regrouping(false);
    ASSERT_EQ(in_order.pixels.size(), regrouped.pixels.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < in_order.pixels.size(); ++i) {
        differ += in_order.pixels[i] != regrouped.pixels[i];
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_LT(runs_regrouped, runs_in_order);
    EXPECT_GT(painter.sprites_drawn(), 100u) << "no crowd in the frame";
}

// The UI drawn from the glyph pages (as GPU renderers draw it: fills as copies of white texels,
// icons from the page) is the same frame within rounding, in fewer runs: the chips and bars
// join the glyphs, and the icons one another.
TEST_F(BattleLook, ANightFourteenFrameWithTheUiOnPagesLooksTheSameInFewerRuns) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    play(14, 120.0);
    engine::ScenePainter& painter = screen.painter();
    ASSERT_FALSE(painter.ui_on_pages());  // the software renderer fills and copies on its own
    painter.set_regrouping(true);
    const ui_audit::Frame own = screen.render(game.world());
    const std::size_t runs_own = painter.runs_drawn();
    painter.set_ui_on_pages(true);
    const ui_audit::Frame paged = screen.render(game.world());
    const std::size_t runs_paged = painter.runs_drawn();
    painter.set_ui_on_pages(false);
    painter.set_regrouping(false);
    ASSERT_EQ(own.pixels.size(), paged.pixels.size());
    int worst = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < own.pixels.size(); ++i) {
        if (own.pixels[i] == paged.pixels[i]) continue;
        ++differ;
        for (int at : {16, 8, 0}) {
            const int a = static_cast<int>((own.pixels[i] >> at) & 0xFF);
            const int b = static_cast<int>((paged.pixels[i] >> at) & 0xFF);
            worst = std::max(worst, std::abs(a - b));
        }
    }
    EXPECT_LE(worst, 3) << differ << " pixels differ";  // rounding only
    const auto* bar = game.world().find("BuildBar")->get<game::BuildBar>();
    const std::size_t slots =
        bar->shown(bar->weaponSlots).size() + bar->shown(bar->buffSlots).size();
    ASSERT_GE(slots, 3u);
    EXPECT_LE(runs_paged + 2 * slots, runs_own);
}

// The opening of a run, for the pictures; the outline shows on an empty field as well.
TEST_F(BattleLook, ThePlayersOutlineShowsOnNightZero) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    play(0, 12.0);
    const ui_audit::Frame shown = screen.render(game.world());
    maybe_save(shown, 0);
    EXPECT_GE(ring_share(shown, player_on_screen(), 50.0f, 80.0f), 0.8);
}

}  // namespace
