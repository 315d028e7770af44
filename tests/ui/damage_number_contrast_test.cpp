// A damage number over an enemy's white hit flash, drawn by the window's own renderer under
// the display and read back from its screenshot: the glyphs must stand out from the flash.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/content/battle_content.h"
#include "game/enemies/enemy_motion.h"
#include "game/enemies/enemy_templates.h"

namespace {

// Undoes the sRGB gamma of one channel in 0..1, so that luminances can be added by weight. The
// byte 0x80 is 0.502 and comes out near 0.216, well under half.
double linear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance of a 0xRRGGBB pixel.
double luminance(Uint32 p) {
    const double r = ((p >> 16) & 0xFF) / 255.0, g = ((p >> 8) & 0xFF) / 255.0,
                 b = (p & 0xFF) / 255.0;
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(Uint32 a, Uint32 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// SetUp readies one window and its content; run() can then be called repeatedly, reading back the
// same screenshot path each time. The ASSERTs in SetUp keep the test body from running on a
// half-built fixture.
class DamageNumberOnFlash : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlOptions o;
        o.renderer = "software";
        o.pace = false;
        o.frames = 2;
        o.width = 540;
        o.height = 960;
        // The process id keeps test processes running at the same time from overwriting each
        // other's screenshot.
        shot_ = (std::filesystem::temp_directory_path() /
                 ("vantorel_number_" + std::to_string(::getpid()) + ".png"))
                    .string();
        o.screenshot_path = shot_;
        app_ = std::make_unique<engine::SdlApp>(o);
        ASSERT_TRUE(app_->ok()) << app_->error() << " (is a display set? scripts/test starts Xvfb)";
        const std::string dir = game::default_content_dir();
        std::ifstream in(dir + "/sprites.json");
        std::stringstream file;
        file << in.rdbuf();
        std::string error;
        auto art = engine::parse_sprite_file(file.str(), error);
        ASSERT_TRUE(art) << error;
        app_->sprites().add(std::move(*art));
        auto content = game::load_battle_content(dir, error);
        ASSERT_TRUE(content) << error;
        content_ = std::move(*content);
    }
    void TearDown() override { std::filesystem::remove(shot_); }

    // The screenshot's pixels, 0xRRGGBB, canvas-sized.
    std::vector<Uint32> run(engine::World& world) {
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void. A
        // shot that cannot be loaded gives an empty vector, which the caller must check.
        EXPECT_EQ(app_->run(world), 0) << app_->screenshot_error();
        SDL_Surface* s = IMG_Load(shot_.c_str());
        std::vector<Uint32> out;
        if (!s) return out;
        // Whatever layout the PNG loads with, each pixel is now one Uint32 with red in bits 16 to
        // 23, as luminance() reads it.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        width_ = argb->w;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) out.push_back(row[x] & 0xFFFFFFu);
        }
        SDL_FreeSurface(argb);
        return out;
    }

    std::string shot_;
    std::unique_ptr<engine::SdlApp> app_;
    game::BattleContent content_;
    int width_ = 0;
};

TEST_F(DamageNumberOnFlash, GlyphsContrastWithTheWhiteFlashAtLeastThreeToOne) {
    engine::RenderRegistry registry;
    engine::UiSystem ui;
    engine::World world;
    world.add_system(registry);
    world.add_system(ui);
    engine::Entity& cam = world.create("Main Camera");
    cam.set_tag(engine::Camera::kMainTag);
    cam.add<engine::Camera>().set_background(engine::Color{0.11f, 0.14f, 0.2f, 1.0f});
    // An enemy struck a moment ago, large enough that the whole number lies on its flash.
    engine::Entity& enemy = world.create("Pig");
    enemy.set_local_scale(engine::Vec3{8.0f, 8.0f, 1.0f});
    enemy.add<engine::SpriteRenderer>("enemy_0").set_white(true);
    engine::Entity& canvas = world.create("MainCanvas");
    canvas.set_tag("MainCanvas");
    canvas.add<engine::Canvas>();
    const game::BattleTemplates t = game::install_battle_templates(world, content_);

    const std::vector<Uint32> flash = run(world);
    game::show_damage_number(world, t.hit_text, canvas, engine::Vec3{}, 8888.0f, enemy);
    const std::vector<Uint32> shown = run(world);
    ASSERT_EQ(flash.size(), shown.size());
    ASSERT_FALSE(flash.empty());

    // What the number changed, by colour: its flat fill and its flat outline are the two
    // commonest; anti-aliased edges are spread over many rare shades.
    std::map<Uint32, int> count;
    // Holds the flash colour at the last pixel, in row order, where each changed colour appeared.
    std::map<Uint32, Uint32> behind;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == flash[i]) continue;
        ++count[shown[i]];
        behind[shown[i]] = flash[i];
    }
    // The count comes first in the pair so the reversed sort puts the largest count at the front;
    // equal counts fall back to the colour value.
    std::vector<std::pair<int, Uint32>> common;
    for (auto [colour, n] : count) common.emplace_back(n, colour);
    std::sort(common.rbegin(), common.rend());
    ASSERT_GE(common.size(), 2u) << "the number drew nothing over the flash";
    EXPECT_GT(common[1].first, 300) << "no outline: the second colour is only edge shading";
    // The lighter of the two is the harder one to tell from white, so it is the one measured. Over
    // pure white, 3:1 needs 1.05 / (L + 0.05) >= 3, a luminance of at most 0.30.
    const Uint32 glyph = luminance(common[0].second) > luminance(common[1].second)
                             ? common[0].second
                             : common[1].second;
    const Uint32 under = behind[glyph];
    // Without this, a number lying over the dark camera background could pass the ratio without
    // touching the flash.
    EXPECT_GT(luminance(under), 0.95) << "the number must lie on the flash, which is white";
    EXPECT_GE(contrast(glyph, under), 3.0) << std::hex << "glyph #" << glyph << " over #" << under;
}

}  // namespace
