// A sprite drawn facing the other way: its shapes turn, its glyphs move to the mirrored place
// but still read the right way round. Drawn by the software renderer into a plain surface, so
// no display is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sdl/scene_painter.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"

namespace {

constexpr int kW = 192, kH = 96;  // the sprite, at one texture pixel per canvas pixel

// A "glyph" with no symmetry at all: the top bar and the left stem of a 'Γ', white.
SDL_Surface* gamma_glyph(const std::string&, int size) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, size * 3 / 4, size, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            bool ink = y < size / 5 || (x < size / 5 && y < size * 4 / 5);
            px[y * (s->pitch / 4) + x] = ink ? 0xFFFFFFFFu : 0x00FFFFFFu;
        }
    }
    return s;
}

class MirroredSprite : public ::testing::Test {
protected:
    void SetUp() override {
        target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr) << SDL_GetError();
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        sprites = std::make_unique<engine::SpriteCache>(renderer, gamma_glyph);
        text = std::make_unique<engine::TextRenderer>(renderer, "");
        std::string error;
        // A right-angled triangle on the left half, the glyph on the right half.
        auto art = engine::parse_sprite_file(R"({"face": {"size": [192, 96],
            "pixels_per_unit": 192, "shapes": [
            {"polygon": [[0, 0], [96, 0], [0, 96]], "color": "#e04030"},
            {"glyph": "G", "center": [144, 48], "size": 64, "color": "#40c0ff"}]}})",
                                             error);
        ASSERT_TRUE(art) << error;
        sprites->add(std::move(*art));
    }
    void TearDown() override {
        text.reset();
        sprites.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
    }

    // The sprite's screen rectangle after one draw of the world.
    std::vector<Uint32> draw(bool mirrored, bool flip_x, float scale_x, bool white = false) {
        engine::RenderRegistry registry;
        engine::World world;
        world.add_system(registry);
        world.create("cam").add<engine::Camera>();
        engine::Entity& e = world.create("enemy");
        e.set_rotation(0.0f, mirrored);
        e.set_local_scale(engine::Vec3{scale_x, 1.0f, 1.0f});
        auto& sprite = e.add<engine::SpriteRenderer>("face");
        sprite.set_flip_x(flip_x);
        sprite.set_white(white);
        engine::ScenePainter painter(renderer, *sprites, *text);
        painter.draw_world(world);
        // Centred on the screen: (540, 960).
        std::vector<Uint32> px(kW * kH);
        SDL_Rect area{540 - kW / 2, 960 - kH / 2, kW, kH};
        SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4);
        return px;
    }

    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<engine::SpriteCache> sprites;
    std::unique_ptr<engine::TextRenderer> text;
};

TEST_F(MirroredSprite, ShapesTurnAndGlyphsStayReadable) {
    const std::vector<Uint32> upright[] = {draw(false, false, 1.0f),
                                           draw(false, false, 1.0f, true)};
    auto at = [](const std::vector<Uint32>& px, int x, int y) { return px[y * kW + x]; };
    struct Case {
        const char* name;
        bool mirrored, flip_x;
        float scale_x;
        bool turned;
        bool white = false;
    };
    const Case cases[] = {
        {"mirror flag", true, false, 1.0f, true},
        {"sprite flip", false, true, 1.0f, true},
        {"negative x scale", false, false, -1.0f, true},
        {"mirror flag and sprite flip cancel", true, true, 1.0f, false},
        {"hit flash, mirrored", true, false, 1.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Uint32> drawn = draw(c.mirrored, c.flip_x, c.scale_x, c.white);
        const std::vector<Uint32>& before = upright[c.white];
        if (!c.turned) {
            EXPECT_EQ(drawn, before);
            continue;
        }
        int shape_wrong = 0, glyph_wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW / 2; ++x) {
                // The triangle is now on the right, turned about the vertical axis...
                shape_wrong += at(drawn, kW - 1 - x, y) != at(before, x, y);
                // ...and the glyph on the left, the same way round as before.
                glyph_wrong += at(drawn, x, y) != at(before, x + kW / 2, y);
            }
        }
        EXPECT_EQ(shape_wrong, 0);
        EXPECT_EQ(glyph_wrong, 0);
    }
    // The glyph did draw, so the comparison means something.
    EXPECT_EQ(at(upright[0], kW / 2 + 30, 20) & 0xFFFFFFu, 0x40C0FFu);
    EXPECT_EQ(at(upright[0], 10, 10) & 0xFFFFFFu, 0xE04030u);
    EXPECT_EQ(at(upright[1], kW / 2 + 30, 20) & 0xFFFFFFu, 0xFFFFFFu);
}

// The camera's view offset moves the drawn picture and nothing else: the camera's own view
// (what the game converts with) stays where the camera stands.
TEST_F(MirroredSprite, TheViewOffsetMovesOnlyThePicture) {
    auto first_ink_column = [this](engine::Vec2 offset) {
        engine::RenderRegistry registry;
        engine::World world;
        world.add_system(registry);
        auto& cam = world.create("cam").add<engine::Camera>();
        cam.set_view_offset(offset);
        world.create("enemy").add<engine::SpriteRenderer>("face");
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        engine::ScenePainter painter(renderer, *sprites, *text);
        painter.draw_world(world);
        EXPECT_EQ(cam.world_to_screen(engine::Vec3{}), (engine::Vec2{540.0f, 960.0f}));
        std::vector<Uint32> row(1080);
        SDL_Rect line{0, 960 - kH / 4, 1080, 1};  // through the triangle's upper half
        SDL_RenderReadPixels(renderer, &line, SDL_PIXELFORMAT_ARGB8888, row.data(), 1080 * 4);
        for (int x = 0; x < 1080; ++x) {
            if ((row[static_cast<std::size_t>(x)] & 0x00FF0000u) > 0x00800000u) return x;
        }
        return -1;
    };
    const int still = first_ink_column(engine::Vec2{});
    ASSERT_GE(still, 0);
    // Half a unit right is 96 canvas pixels at the default half-height of 5: the view moves
    // right, so the picture moves left.
    EXPECT_NEAR(first_ink_column(engine::Vec2{0.5f, 0.0f}), still - 96, 1);
}

}  // namespace
