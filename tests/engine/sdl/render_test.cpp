// Drawing under a real (virtual) display: the frame is not blank and Chinese text shows
// real glyphs, not boxes.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <set>

#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sdl/scene_painter.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace {

class SdlRender : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlOptions o;
        o.renderer = renderer_name();
        o.pace = false;
        o.frames = 3;
        o.width = 270;
        o.height = 480;
        shot = (std::filesystem::temp_directory_path() /
                ("vantorel_shot_" + std::to_string(::getpid()) + ".png")).string();
        o.screenshot_path = shot;
        app = std::make_unique<engine::SdlApp>(o);
        ASSERT_TRUE(app->ok()) << app->error() << " (is a display set? scripts/test starts Xvfb)";
    }
    void TearDown() override { std::filesystem::remove(shot); }
    virtual const char* renderer_name() const { return "software"; }

    // Pixels of the canvas-sized screenshot.
    SDL_Surface* load_shot() {
        SDL_Surface* s = IMG_Load(shot.c_str());
        if (!s) return nullptr;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        return argb;
    }
    std::set<Uint32> colours_in(SDL_Surface* s, SDL_Rect r) {
        std::set<Uint32> out;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                out.insert(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu);
            }
        }
        return out;
    }

    // The top-left w x h pixels of a canvas-sized target cleared to `bg`, after `paint`.
    template <class Paint>
    std::vector<Uint32> painted(Paint&& paint, int w, int h, SDL_Color bg) {
        SDL_Renderer* r = app->renderer();
        SDL_Texture* target =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1080, 1920);
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(r);
        paint();
        std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        SDL_Rect area{0, 0, w, h};
        SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        SDL_SetRenderTarget(r, nullptr);
        SDL_DestroyTexture(target);
        return px;
    }

    std::string shot;
    std::unique_ptr<engine::SdlApp> app;
};

TEST_F(SdlRender, SceneAndLabelDrawIntoTheScreenshot) {
    engine::RenderRegistry registry;
    engine::UiSystem ui;
    std::string error;
    auto art = engine::parse_sprite_file(
        R"({"dot": {"size": [64, 64], "pixels_per_unit": 64,
            "shapes": [{"circle": [32, 32, 30], "color": "#ff4040"}]}})", error);
    ASSERT_TRUE(art) << error;
    app->sprites().add(std::move(*art));
    {
        engine::World world;
        world.add_system(registry);
        world.add_system(ui);
        world.create("cam").add<engine::Camera>().set_background(engine::Color{0, 0, 0.2f, 1});
        world.create("dot").add<engine::SpriteRenderer>("dot");
        auto& canvas = world.create("canvas");
        canvas.add<engine::Canvas>();
        auto& label = world.create("label", &canvas);
        label.add<engine::UiRect>(engine::Vec2{0, -700}, engine::Vec2{1000, 200});
        label.add<engine::Text>("修仙之路", 120.0f);
        ASSERT_EQ(app->run(world), 0);
    }
    SDL_Surface* s = load_shot();
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 1920);
    // The red dot (1 unit = 192 px) at the centre over the blue background.
    Uint32 centre = static_cast<const Uint32*>(s->pixels)[960 * (s->pitch / 4) + 540] & 0xFFFFFFu;
    EXPECT_EQ(centre, 0xFF4040u);
    Uint32 corner = static_cast<const Uint32*>(s->pixels)[10 * (s->pitch / 4) + 10] & 0xFFFFFFu;
    EXPECT_EQ(corner, 0x000033u);
    // The label's band has many shades (anti-aliased glyphs), not one flat colour.
    EXPECT_GT(colours_in(s, SDL_Rect{290, 160, 500, 200}).size(), 20u);
    SDL_FreeSurface(s);
    EXPECT_EQ(app->text().missing_glyphs(), 0u);
}

TEST_F(SdlRender, ChineseGlyphsAreRealNotBoxes) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    auto ink_of = [&](const char* text) {
        engine::TextRenderer::Box box{SDL_FRect{0, 0, 200, 200}, engine::TextAlign::Left, false, false};
        return painted(
            [&] {
                app->text().draw(text, 100, engine::Color{1, 1, 1, 1}, box);
            },
            200, 200, SDL_Color{0, 0, 0, 255});
    };
    auto xiu = ink_of("修");
    auto xian = ink_of("仙");
    auto lit = [](const std::vector<Uint32>& px) {
        return std::count_if(px.begin(), px.end(), [](Uint32 p) { return (p & 0xFF) > 128; });
    };
    EXPECT_GT(lit(xiu), 300);
    EXPECT_GT(lit(xian), 300);
    EXPECT_NE(xiu, xian);  // a missing-glyph box would look the same for both
    EXPECT_EQ(app->text().missing_glyphs(), 0u);
    ink_of("\xEE\x80\x80");  // U+E000, private use: no font has it
    EXPECT_EQ(app->text().missing_glyphs(), 1u);
}

// The card text that split before its unit: with the real font the break comes before the
// sign, so the widest line is one of the two whole pieces.
TEST_F(SdlRender, CardTextWrapsBeforeTheNumber) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    engine::TextRenderer& text = app->text();
    const float split_width = text.measure("范围+10", 34).x;
    const engine::Vec2 wrapped = text.measure("范围+10%", 34, split_width + 1.0f);
    EXPECT_EQ(wrapped.y, 2.0f * text.measure("范围", 34).y);
    EXPECT_EQ(wrapped.x, std::max(text.measure("范围", 34).x, text.measure("+10%", 34).x));
}

// A damage number pops through a dozen font sizes and its sum changes every hit: once one
// number of a size has been drawn, any other number of that size must rasterise nothing
// (no font opened, no atlas upload, no allocation in a steady battle).
TEST_F(SdlRender, OneNumberOfASizeReadiesEveryNumberOfIt) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    engine::TextRenderer& text = app->text();
    engine::TextRenderer::Box box{SDL_FRect{0, 0, 400, 100}, engine::TextAlign::Centre, true,
                                  false};
    struct Case {
        int size, outline;
        const char* first;
    };
    for (const Case& c : {Case{44, 0, "7"}, Case{57, 3, "120"}, Case{51, 3, "9"}}) {
        SCOPED_TRACE(c.size);
        text.draw(c.first, c.size, engine::Color{1, 1, 1, 1}, box, c.outline,
                  engine::Color{0, 0, 0, 1});
        const std::size_t made = text.glyphs_made();
        for (const char* later : {"1234567890", "-85", "+3", "12.5%"}) {
            // Fading, as a damage number does: the same colours at a lower alpha.
            text.draw(later, c.size, engine::Color{1, 1, 1, 0.5f}, box, c.outline,
                      engine::Color{0, 0, 0, 0.5f});
        }
        EXPECT_EQ(text.glyphs_made(), made);
        text.draw("修", c.size, engine::Color{1, 1, 1, 1}, box);  // not a number: made now
        EXPECT_GT(text.glyphs_made(), made);
    }
}

// An outlined number fading as one (a damage number) is one quad a glyph, not two, and each
// glyph at full alpha looks as its ring drawn first and its fill over it. (Where two glyphs
// touch, the later one's ring now lies over the earlier one's fill for a few pixels.)
TEST_F(SdlRender, OutlinedNumberIsOneQuadAGlyphAndLooksAsTwoPasses) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    engine::TextRenderer& text = app->text();
    const engine::Color fill{1.0f, 0.85f, 0.3f, 1.0f}, ring{0.1f, 0.05f, 0.0f, 1.0f};
    engine::TextRenderer::Box box{SDL_FRect{20, 20, 260, 100}, engine::TextAlign::Left, false,
                                  false};
    auto pixels = [&](auto&& paint) {
        return painted(paint, 300, 120, SDL_Color{60, 90, 140, 255});
    };
    const std::size_t before = text.quads_drawn();
    text.draw("-480", 60, fill, box, 4, ring);
    EXPECT_EQ(text.quads_drawn() - before, 4u);
    for (const char* glyph : {"-", "4", "8", "0"}) {
        SCOPED_TRACE(glyph);
        const auto one = pixels([&] { text.draw(glyph, 60, fill, box, 4, ring); });
        const auto two = pixels([&] {
            // The ring alone (an unseen fill keeps the passes apart), then the fill alone.
            text.draw(glyph, 60, engine::Color{fill.r, fill.g, fill.b, 0.0f}, box, 4, ring);
            text.draw(glyph, 60, fill, box);
        });
        int worst = 0, inked = 0;
        for (std::size_t i = 0; i < one.size(); ++i) {
            for (int at : {16, 8, 0}) {
                const int a = static_cast<int>((one[i] >> at) & 0xFF);
                const int b = static_cast<int>((two[i] >> at) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
            inked += (two[i] & 0xFFFFFFu) != 0x3C5A8Cu;
        }
        EXPECT_GT(inked, 100);  // the glyph is there
        EXPECT_LE(worst, 3);    // rounding only
    }
}

// Fitting a card's text tries many sizes; only the size drawn may rasterise glyphs, or every
// size tried takes room on the page and time in the frame that first shows the card.
TEST_F(SdlRender, MeasuringRasterisesNothingUntilDrawn) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    engine::TextRenderer& text = app->text();
    const char* card = "攻击力提升12%，持续3秒";
    const std::size_t before = text.glyphs_made();
    engine::Vec2 at44;
    for (int size = 60; size >= 30; --size) {
        const engine::Vec2 m = text.measure(card, size, 400.0f);
        EXPECT_GT(m.x, 0.0f);
        if (size == 44) at44 = m;
    }
    EXPECT_EQ(text.glyphs_made(), before);
    engine::TextRenderer::Box box{SDL_FRect{0, 0, 400, 300}, engine::TextAlign::Left, false, true};
    const float height = text.draw(card, 44, engine::Color{1, 1, 1, 1}, box);
    EXPECT_GT(text.glyphs_made(), before);
    EXPECT_EQ(height, at44.y);
    EXPECT_EQ(text.measure(card, 44, 400.0f).x, at44.x);
}

// A night's damage numbers pop from 44 to 57 px, outlined; they, the build bar's icons and
// levels, the bars and the white texels of the fills must share one page, or a GPU draws a
// number and the bar under it in separate runs.
TEST_F(SdlRender, ABattlesNumbersIconsAndBarsShareOnePage) {
    ASSERT_TRUE(app->text().ok()) << "no CJK font found";
    engine::TextRenderer& text = app->text();
    engine::TextRenderer::Box box{SDL_FRect{0, 0, 400, 100}, engine::TextAlign::Centre, true,
                                  false};
    for (int size = 44; size <= 57; ++size) {
        text.draw("-480", size, engine::Color{0.94f, 0.33f, 0.11f, 0.6f}, box, 3,
                  engine::Color{0.1f, 0.04f, 0.02f, 0.6f});
    }
    text.draw("123456789", 40, engine::Color{1, 1, 1, 1}, box);
    ASSERT_NE(text.white_block().texture, nullptr);
    auto image = [](int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0xFF808080u);
        return s;
    };
    for (int k = 0; k < 24; ++k) {
        EXPECT_NE(text.add_image("icon" + std::to_string(k), image(96, 96)).texture, nullptr);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(text.add_image("bar" + std::to_string(k), image(600, 36)).texture, nullptr);
    }
    EXPECT_EQ(text.atlas_pages(), 1u);
    // Too large for a page: drawn from a texture of its own.
    EXPECT_EQ(text.add_image("panel", image(800, 600)).texture, nullptr);
    EXPECT_EQ(text.find_image("panel")->texture, nullptr);
}

// Mesa's OpenGL, where the UI is drawn from the glyph pages: fills as copies of white texels,
// icons from their place on a page, each as it was drawn on its own. Fills at fractional
// places and faint alphas, over one another and over glyphs; an icon with ink to its edges,
// scaled down as the build bar scales its icons, one cut by its fill amount, and a bar.
class SdlRenderOpenGl : public SdlRender {
protected:
    const char* renderer_name() const override { return "opengl"; }
    void SetUp() override {
        SdlRender::SetUp();
        if (HasFatalFailure()) return;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(app->renderer(), &info);
        if (std::string(info.name) != "opengl") GTEST_SKIP() << "no OpenGL renderer here";
    }

    // Pixels of `b` unlike `a`, the most a channel differs, and `a`'s pixels not `bg`.
    struct Difference {
        int differ = 0, worst = 0, inked = 0;
    };
    static Difference difference(const std::vector<Uint32>& a, const std::vector<Uint32>& b,
                                 Uint32 bg) {
        Difference d;
        for (std::size_t i = 0; i < a.size(); ++i) {
            d.inked += (a[i] & 0xFFFFFFu) != bg;
            if (a[i] == b[i]) continue;
            ++d.differ;
            for (int at : {16, 8, 0}) {
                const int x = static_cast<int>((a[i] >> at) & 0xFF);
                const int y = static_cast<int>((b[i] >> at) & 0xFF);
                d.worst = std::max(d.worst, std::abs(x - y));
            }
        }
        return d;
    }
};

TEST_F(SdlRenderOpenGl, TheUiFromThePagesIsTheUiFromItsOwnTextures) {
    std::string error;
    auto art = engine::parse_sprite_file(
        R"({"edge_icon": {"size": [96, 96], "pixels_per_unit": 96, "shapes": [
            {"rect": [0, 0, 96, 96], "color": "#30507a"},
            {"circle": [48, 48, 40], "color": "#f0c040c0"},
            {"rect": [0, 0, 96, 8], "color": "#ff2040"}]},
            "edge_bar": {"size": [600, 36], "pixels_per_unit": 36, "shapes": [
            {"rect": [0, 0, 600, 36], "color": "#204060", "corner": 12},
            {"rect": [4, 4, 592, 28], "color": "#60e0a0", "corner": 10}]}})",
        error);
    ASSERT_TRUE(art) << error;
    app->sprites().add(std::move(*art));
    engine::UiSystem ui;
    engine::World world;
    world.add_system(ui);
    auto& canvas = world.create("canvas");
    canvas.add<engine::Canvas>();
    // Centres are offsets from the canvas's centre; all of it in the top left 400 x 300.
    auto node = [&](const char* name, engine::Vec2 at, engine::Vec2 size) -> engine::Entity& {
        auto& e = world.create(name, &canvas);
        e.add<engine::UiRect>(at - engine::Vec2{540, 960}, size);
        return e;
    };
    node("bar", {120.3f, 40.6f}, {200.5f, 24.2f})
        .add<engine::Image>()
        .set_color(engine::Color{0.8f, 0.1f, 0.1f, 0.55f});
    node("over", {150.7f, 48.2f}, {60, 40})
        .add<engine::Image>()
        .set_color(engine::Color{0.1f, 0.9f, 0.3f, 0.2f});
    node("icon", {60.4f, 150.5f}, {64, 64}).add<engine::Image>().set_sprite("edge_icon");
    auto& cut = node("cut", {200, 150}, {64, 64}).add<engine::Image>();
    cut.set_sprite("edge_icon");
    cut.set_fill_enabled(true);
    cut.set_fill_amount(0.37f);
    auto& bar = node("bar_art", {200, 280}, {380, 26}).add<engine::Image>();
    bar.set_sprite("edge_bar");
    bar.set_fill_enabled(true);
    bar.set_fill_amount(0.61f);
    auto& chip = node("chip", {88, 170}, {30, 46});
    chip.add<engine::Image>().set_color(engine::Color{0.05f, 0.04f, 0.08f, 0.92f});
    node("level", {88, 170}, {30, 46}).add<engine::Text>("7", 40.0f);
    node("number", {300, 240}, {160, 80}).add<engine::Text>("-480", 60.0f);
    node("under", {300, 245}, {120, 20}).add<engine::Image>().set_color({1, 1, 1, 0.35f});

    engine::ScenePainter painter(app->renderer(), app->sprites(), app->text());
    ASSERT_TRUE(painter.ui_on_pages());
    std::size_t runs = 0;
    auto drawn = [&](bool on_pages) {
        painter.set_ui_on_pages(on_pages);
        const std::size_t before = painter.runs_drawn();
        auto px = painted([&] { painter.draw_ui(world); }, 400, 300, SDL_Color{60, 90, 140, 255});
        runs = painter.runs_drawn() - before;
        return px;
    };
    const std::vector<Uint32> own = drawn(false);
    EXPECT_EQ(runs, 6u);  // fills, icons, the bar, chip, glyphs, the fill over the number
    const std::vector<Uint32> paged = drawn(true);
    EXPECT_EQ(runs, 1u);
    const Difference d = difference(own, paged, 0x3C5A8Cu);
    EXPECT_GT(d.inked, 15000);
    EXPECT_EQ(d.differ, 0) << "worst channel off by " << d.worst;
}

// A ring drawn as its band of textured triangles must give the pixels of its whole quad (within
// the GPU's rounding, below), at the level-up flourish's scales and fades, over a picture for
// its blend to show on; and it must be drawn that way, or the test would compare the quad with
// itself.
TEST_F(SdlRenderOpenGl, ARingDrawnAsItsBandIsTheRingDrawnAsAQuad) {
    std::string error;
    auto art = engine::parse_sprite_file(
        R"({"band_ring": {"size": [256, 256], "pixels_per_unit": 128, "shapes": [
            {"ring": [128, 128, 120, 10], "color": "#ffffff50"},
            {"ring": [128, 128, 112, 5], "color": "#ffffff"}]},
            "band_under": {"size": [64, 64], "pixels_per_unit": 64, "shapes": [
            {"rect": [0, 0, 64, 64], "color": "#3080f0"}]}})",
        error);
    ASSERT_TRUE(art) << error;
    app->sprites().add(std::move(*art));
    const engine::SpriteCache::Entry& ring_art = app->sprites().get("band_ring");
    EXPECT_GT(ring_art.hole, 100.0f);
    EXPECT_LT(ring_art.reach, 128.0f);

    engine::ScenePainter painter(app->renderer(), app->sprites(), app->text());
    ASSERT_TRUE(painter.bands());
    struct Case {
        float scale, alpha;
        engine::Vec2 at;
    };
    const Case cases[] = {
        {1.0f, 1.0f, {0.0f, 0.0f}},       // the smallest drawn as a band
        {1.37f, 0.71f, {0.31f, -0.17f}},  // midway, off the pixel grid
        {2.2f, 0.04f, {-0.05f, 0.4f}},    // its end, nearly faded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        engine::RenderRegistry registry;
        engine::World world;
        world.add_system(registry);
        world.create("cam").add<engine::Camera>();
        auto& under = world.create("under");
        under.set_local_scale(engine::Vec3{3.0f, 1.5f, 1.0f});
        under.add<engine::SpriteRenderer>("band_under");
        auto& ring = world.create("ring");
        ring.set_local_position(engine::Vec3{c.at.x, c.at.y, 0.0f});
        ring.set_local_scale(engine::Vec3{c.scale, c.scale, 1.0f});
        ring.add<engine::SpriteRenderer>("band_ring")
            .set_color(engine::Color{1.0f, 0.84f, 0.38f, c.alpha});
        auto drawn = [&](bool bands) {
            painter.set_bands(bands);
            auto px =
                painted([&] { painter.draw_world(world); }, 1080, 1920, SDL_Color{0, 0, 0, 255});
            EXPECT_EQ(painter.bands_drawn(), bands ? 1u : 0u);
            return px;
        };
        const std::vector<Uint32> quad = drawn(false);
        const std::vector<Uint32> band = drawn(true);
        const Difference d = difference(quad, band, quad.front() & 0xFFFFFFu);
        EXPECT_GT(d.inked, 20000);
        // The GPU snaps each vertex to its subpixel grid and interpolates the texture
        // coordinates over the triangle holding a pixel: the quad's two triangles and the
        // band's 128 give the same mapping but round its last bits apart, which moves a
        // filtered sample's weights by about 1/256 and a blend by a level or two, rarely.
        EXPECT_LE(d.worst, 2);
        EXPECT_LE(d.differ * 1000, d.inked) << "worst channel off by " << d.worst;
    }
}

}  // namespace
