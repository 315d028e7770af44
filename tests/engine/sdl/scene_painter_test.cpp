// A sprite drawn facing the other way: its shapes turn, its glyphs move to the mirrored place
// but still read the right way round. Drawn by the software renderer into a plain surface, so
// no display is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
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

// The camera's background fills the canvas and nothing else: where the window is another shape
// than the canvas, the bars beside it keep the frame's black (the painter clears the target
// only when the canvas covers all of it).
TEST(ScenePainterBackground, FillsTheCanvasAndLeavesTheBarsBlack) {
    struct Case {
        const char* name;
        int w, h;      // the target
        bool logical;  // drawn through a 1080 x 1920 logical canvas
        int bar_x;     // a pixel left of the canvas, or -1 for none
    };
    const Case cases[] = {{"canvas-sized target", 1080, 1920, false, -1},
                          {"same shape, half size", 540, 960, true, -1},
                          {"wider: bars left and right", 700, 960, true, 20},
                          {"taller: bars above and below", 540, 1100, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* target =
            SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        if (c.logical) SDL_RenderSetLogicalSize(renderer, 1080, 1920);
        {
            engine::SpriteCache sprites(renderer, gamma_glyph);
            engine::TextRenderer text(renderer, "");
            engine::RenderRegistry registry;
            engine::World world;
            world.add_system(registry);
            world.create("cam").add<engine::Camera>().set_background(
                engine::Color{0.2f, 0.4f, 0.6f, 1.0f});
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            engine::ScenePainter(renderer, sprites, text).draw_world(world);
            SDL_RenderFlush(renderer);
        }
        auto at = [&](int x, int y) {
            return static_cast<const Uint32*>(target->pixels)[y * (target->pitch / 4) + x] &
                   0xFFFFFFu;
        };
        EXPECT_EQ(at(c.w / 2, c.h / 2), 0x336699u);
        if (c.bar_x >= 0) {
            EXPECT_EQ(at(c.bar_x, c.h / 2), 0u);
        }
        if (c.h * 1080 > c.w * 1920) {
            EXPECT_EQ(at(c.w / 2, 10), 0u);        // above the canvas
            EXPECT_EQ(at(c.w / 2, c.h - 10), 0u);  // below it
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
}

// Turned sprites on the software renderer come from turned textures rasterised once per angle;
// the picture must be the one SDL's own turning of the upright texture gives (within the
// resampling: SDL's turn is nearest-texel, ours is supersampled from the shapes).
class TurnedSprite : public MirroredSprite {
protected:
    static constexpr int kSide = 240;  // holds the sprite's box at any angle
    std::vector<Uint32> draw_turned(float degrees, bool mirrored, bool white, bool cached) {
        engine::RenderRegistry registry;
        engine::World world;
        world.add_system(registry);
        world.create("cam").add<engine::Camera>();
        engine::Entity& e = world.create("blade");
        e.set_rotation(degrees, mirrored);
        e.add<engine::SpriteRenderer>("face").set_white(white);
        engine::ScenePainter painter(renderer, *sprites, *text);
        EXPECT_TRUE(painter.turned_textures());  // on for the software renderer
        painter.set_turned_textures(cached);
        painter.draw_world(world);
        std::vector<Uint32> px(kSide * kSide);
        SDL_Rect area{540 - kSide / 2, 960 - kSide / 2, kSide, kSide};
        SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), kSide * 4);
        return px;
    }
};

TEST_F(TurnedSprite, MatchesSdlTurningTheUprightTexture) {
    struct Case {
        float degrees;  // world angle, counterclockwise
        bool mirrored, white;
    };
    const Case cases[] = {{30, false, false},
                          {-75, false, false},
                          {137, true, false},
                          {200, false, true},
                          {91, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.degrees << " degrees, mirrored " << c.mirrored << ", white " << c.white);
        const std::size_t made = sprites->turned_made();
        const std::vector<Uint32> ours = draw_turned(c.degrees, c.mirrored, c.white, true);
        EXPECT_EQ(sprites->turned_made(), made + 1);
        const std::vector<Uint32> sdl = draw_turned(c.degrees, c.mirrored, c.white, false);
        const Uint32 background = sdl.front();
        auto far = [](Uint32 p, Uint32 q) {
            for (int shift : {0, 8, 16}) {
                int a = static_cast<int>((p >> shift) & 0xFFu);
                int b = static_cast<int>((q >> shift) & 0xFFu);
                if (std::abs(a - b) > 128) return true;  // more than half the way
            }
            return false;
        };
        // Edges differ by resampling (a smooth edge pixel lies half way between SDL's two
        // sides): a pixel is apart only when it is near none of SDL's pixels around it.
        int ink = 0, apart = 0;
        for (int y = 1; y + 1 < kSide; ++y) {
            for (int x = 1; x + 1 < kSide; ++x) {
                const Uint32 p = ours[static_cast<std::size_t>(y * kSide + x)];
                ink += sdl[static_cast<std::size_t>(y * kSide + x)] != background;
                bool matched = false;
                for (int dy = -1; dy <= 1 && !matched; ++dy) {
                    for (int dx = -1; dx <= 1 && !matched; ++dx) {
                        matched = !far(p, sdl[static_cast<std::size_t>((y + dy) * kSide + x + dx)]);
                    }
                }
                apart += !matched;
            }
        }
        // The triangle alone covers 4,600 pixels; turned the wrong way or about another point,
        // a quarter of the ink lands elsewhere.
        EXPECT_GT(ink, 5000);
        EXPECT_LT(apart, ink / 100) << "of " << ink << " ink pixels";
    }
}

// A sprite the scene expects to turn has its whole turn made before the first draw of the
// scene: drawing it at any angle afterwards makes nothing.
TEST_F(TurnedSprite, ExpectedTurnsAreMadeBeforeTheFirstDraw) {
    engine::RenderRegistry registry;
    engine::World world;
    world.add_system(registry);
    world.create("cam").add<engine::Camera>();
    engine::Entity& blade = world.create("blade");
    blade.add<engine::SpriteRenderer>("face");
    registry.expect_turning("face");
    registry.expect_turning("face");
    registry.expect_turning("no such sprite");
    engine::ScenePainter painter(renderer, *sprites, *text);
    painter.draw_world(world);
    const std::size_t made = sprites->turned_made();
    EXPECT_EQ(made, static_cast<std::size_t>(engine::SpriteCache::kTurns - 1));
    for (float degrees : {1.4f, 33.0f, 90.0f, 181.0f, -47.0f, 359.0f}) {
        blade.set_rotation(degrees, false);
        painter.draw_world(world);
    }
    EXPECT_EQ(sprites->turned_made(), made);
    // Made once: another painter on the same cache makes none again.
    engine::ScenePainter again(renderer, *sprites, *text);
    again.draw_world(world);
    EXPECT_EQ(sprites->turned_made(), made);
    // A renderer that turns copies itself makes none.
    engine::SpriteCache other(renderer, gamma_glyph);
    engine::ScenePainter gpu_like(renderer, other, *text);
    gpu_like.set_turned_textures(false);
    gpu_like.draw_world(world);
    EXPECT_EQ(other.turned_made(), 0u);
}

// Art the scene names ahead is made before its first draw (and a name added later, before the
// next one); showing it afterwards, either way round, makes no texture in that frame.
TEST_F(MirroredSprite, ExpectedSpritesAreMadeBeforeTheyAreFirstDrawn) {
    engine::RenderRegistry registry;
    engine::World world;
    world.add_system(registry);
    world.create("cam").add<engine::Camera>();
    std::string error;
    auto art = engine::parse_sprite_file(R"({"dot": {"size": [8, 8], "shapes": [
        {"circle": [4, 4, 3], "color": "#ffffff"}]}})",
                                         error);
    ASSERT_TRUE(art) << error;
    sprites->add(std::move(*art));
    registry.expect_drawing("face", true);
    registry.expect_drawing("no such sprite");  // no magenta square made for it
    engine::ScenePainter painter(renderer, *sprites, *text);
    painter.draw_world(world);
    // Upright and mirrored, each with its silhouette.
    EXPECT_EQ(sprites->counts().textures, 4u);
    engine::Entity& e = world.create("enemy");
    auto& sprite = e.add<engine::SpriteRenderer>("face");
    for (bool mirrored : {false, true}) {
        e.set_rotation(0.0f, mirrored);
        sprite.set_white(mirrored);
        painter.draw_world(world);
        EXPECT_EQ(sprites->counts().textures, 4u) << "mirrored " << mirrored;
    }
    registry.expect_drawing("dot");
    painter.draw_world(world);
    EXPECT_EQ(sprites->counts().textures, 6u);
    world.create("dot").add<engine::SpriteRenderer>("dot");
    painter.draw_world(world);
    EXPECT_EQ(sprites->counts().textures, 6u);
}

TEST_F(TurnedSprite, TexturesStayWithinTheBudgetLeastRecentLeavingFirst) {
    // At a quarter turn and its multiples every turned texture is 96 x 192 (or 192 x 96).
    const std::size_t one = 96u * 192u * 4u;
    sprites->set_turned_budget(3 * one);
    struct Ask {
        bool mirrored, white;
        float degrees;  // SDL's, clockwise
    };
    const Ask asks[] = {{false, false, 90}, {false, false, 180}, {false, true, 270},
                        {true, false, 90},  {true, true, 180},   {false, true, 90}};
    for (const Ask& a : asks) {
        EXPECT_NE(sprites->turned("face", a.mirrored, a.white, a.degrees).texture, nullptr);
        EXPECT_LE(sprites->turned_bytes(), 3 * one);
    }
    EXPECT_EQ(sprites->turned_made(), 6u);
    EXPECT_EQ(sprites->turned_count(), 3u);
    EXPECT_EQ(sprites->turned_bytes(), 3 * one);
    // The three most recent stay, the same angle however it is written...
    for (float same : {90.0f, 90.6f, 450.0f, -270.0f}) {
        sprites->turned("face", false, true, same);
        sprites->turned("face", true, true, 180.0f);
    }
    EXPECT_EQ(sprites->turned_made(), 6u);
    // ...and the first has left: it is made again, pushing out the least recent of the three.
    sprites->turned("face", false, false, 90.0f);
    EXPECT_EQ(sprites->turned_made(), 7u);
    sprites->turned("face", true, true, 180.0f);
    EXPECT_EQ(sprites->turned_made(), 7u);
    sprites->turned("face", true, false, 90.0f);
    EXPECT_EQ(sprites->turned_made(), 8u);
    // Upright needs no turned texture; a name without art has none.
    const engine::SpriteCache::Turned upright = sprites->turned("face", false, false, 0.4f);
    EXPECT_EQ(upright.texture, sprites->get("face").normal);
    EXPECT_EQ(sprites->turned("no such sprite", false, false, 45.0f).texture, nullptr);
    // Even over the budget alone, the texture just made is kept for the caller to draw.
    sprites->set_turned_budget(0);
    EXPECT_EQ(sprites->turned_count(), 0u);
    EXPECT_NE(sprites->turned("face", false, false, 45.0f).texture, nullptr);
    EXPECT_EQ(sprites->turned_count(), 1u);
    // New art under the name drops the turned textures of the old, and keeps the budget.
    std::string error;
    auto art = engine::parse_sprite_file(
        R"({"face": {"size": [8, 8], "shapes": [{"rect": [0, 0, 8, 8], "color": "#ffffff"}]}})",
        error);
    ASSERT_TRUE(art) << error;
    sprites->add(std::move(*art));
    EXPECT_EQ(sprites->turned_count(), 0u);
    const std::size_t made = sprites->turned_made();
    sprites->turned("face", false, false, 45.0f);
    sprites->turned("face", false, false, 60.0f);
    EXPECT_EQ(sprites->turned_made(), made + 2);
    EXPECT_EQ(sprites->turned_count(), 1u);
}

}  // namespace
