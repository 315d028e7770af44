/*
 * Exercises the route from sprite JSON to pixels and to the cached band of rings. The tests for
 * bad input hand JSON to one helper, which expects a refusal and looks for a fragment of the error
 * text, so the wording of the messages is part of what is tested. The raster test parses a sprite,
 * paints it and reads single pixels back. The last test paints each sprite and also puts it in a
 * cache, then measures the cached band against the painted pixels. Parsed art has to be checked
 * before it is used, and surfaces are freed by the test that made them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/sdl/sprite_art.h"

namespace {

// Passes when the parse fails and its message contains expect anywhere, so a case can give just
// the part it cares about. The trace prints the whole JSON with a failure, which tells apart the
// many cases that share this helper.
void expect_load_error(const std::string& json, const char* expect) {
    SCOPED_TRACE(json);
    std::string error;
    EXPECT_FALSE(engine::parse_sprite_file(json, error));
    EXPECT_NE(error.find(expect), std::string::npos) << error;
}

TEST(SpriteArt, BadContentNamesTheSpriteAndField) {
    struct Case {
        const char* json;
        const char* expect;
    };
    // Each case breaks one thing: a top level that is a list, a zero width, a missing shapes list,
    // an unknown shape kind, two circle numbers where the radius is absent, a colour that is not
    // hex, and zero pixels per unit.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"a": {"size": [0, 4], "shapes": []}})", "sprite 'a': size"},
        {R"({"a": {"size": [4, 4]}})", "sprite 'a': shapes must be a list"},
        {R"({"a": {"size": [4, 4], "shapes": [{"blob": 1}]}})",
         "sprite 'a': shapes[0]: shape kind"},
        {R"({"a": {"size": [4, 4], "shapes": [{"circle": [1, 2]}]}})", "shapes[0]: circle needs"},
        {R"({"a": {"size": [4, 4], "shapes": [{"rect": [0,0,1,1], "color": "red"}]}})", "color"},
        {R"({"b": {"size": [4, 4], "pixels_per_unit": 0, "shapes": []}})",
         "sprite 'b': pixels_per_unit"},
    };
    for (const Case& c : cases) expect_load_error(c.json, c.expect);
}

// Every field read with the wrong JSON type, and numbers no float (or no double) can hold:
// a load error naming the sprite and the field, never an exception or a cast out of range.
TEST(SpriteArt, WrongTypesAndHugeNumbersNameTheSpriteAndField) {
    struct Case {
        const char* sprite;  // the body of sprite 'a'
        const char* expect;
    };
    // Sizes of number matter here. 1e39 is above the largest float, about 3.4e38, and 1e300 is
    // further above it, yet both fit a double, so the field's own check must refuse them. 1e400
    // fits neither. The two stages also write paths differently: field checks say "shapes[0]:
    // circle", the reader says "shapes[0].circle[2]".
    const Case cases[] = {
        {R"(5)", "sprite 'a': must be an object"},
        {R"({"size": "x", "shapes": []})", "sprite 'a': size must be"},
        {R"({"size": [4, "4"], "shapes": []})", "sprite 'a': size must be"},
        {R"({"size": [4, 4], "pixels_per_unit": "x", "shapes": []})",
         "sprite 'a': pixels_per_unit must be"},
        {R"({"size": [4, 4], "pixels_per_unit": 1e300, "shapes": []})",
         "sprite 'a': pixels_per_unit must be"},
        {R"({"size": [4, 4], "shapes": {"rect": [0, 0, 1, 1]}})", "sprite 'a': shapes must be"},
        {R"({"size": [4, 4], "shapes": ["rect"]})", "sprite 'a': shapes[0]: a shape must be"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1, 1], "color": 5}]})",
         "sprite 'a': shapes[0]: color must be"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1, 1], "color": null}]})",
         "sprite 'a': shapes[0]: color must be"},
        {R"({"size": [4, 4], "shapes": [{"rect": "x"}]})", "sprite 'a': shapes[0]: rect needs"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1e39, 1]}]})",
         "sprite 'a': shapes[0]: rect needs"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1, 1], "corner": "x"}]})",
         "sprite 'a': shapes[0]: corner must be"},
        {R"({"size": [4, 4], "shapes": [{"circle": [1, 1, true]}]})",
         "sprite 'a': shapes[0]: circle needs"},
        {R"({"size": [4, 4], "shapes": [{"ring": {"r": 1}}]})",
         "sprite 'a': shapes[0]: ring needs"},
        {R"({"size": [4, 4], "shapes": [{"polygon": "x"}]})",
         "sprite 'a': shapes[0]: polygon needs"},
        {R"({"size": [4, 4], "shapes": [{"polygon": [[0, 0], [1, "1"], [2, 0]]}]})",
         "sprite 'a': shapes[0]: polygon points"},
        {R"({"size": [4, 4], "shapes": [{"glyph": 5, "center": [2, 2], "size": 2}]})",
         "sprite 'a': shapes[0]: glyph must be"},
        {R"({"size": [4, 4], "shapes": [{"glyph": "a", "center": "x", "size": 2}]})",
         "sprite 'a': shapes[0]: glyph needs center"},
        {R"({"size": [4, 4], "shapes": [{"glyph": "a", "center": [2, 2], "size": "x"}]})",
         "sprite 'a': shapes[0]: glyph size must be"},
        {R"({"size": [4, 4], "shapes": [{"glyph": "a", "center": [2, 2], "size": 1e30}]})",
         "sprite 'a': shapes[0]: glyph size must be"},
        // Beyond a double: the JSON reader itself refuses these, wherever they are.
        {R"({"size": [1e400, 4], "shapes": []})", "sprite 'a': size[0]: number out of range"},
        {R"({"size": [4, 4], "shapes": [{"circle": [1, 1, -1e400]}]})",
         "sprite 'a': shapes[0].circle[2]: number out of range"},
        {R"({"size": [4, 4], "note": 1e400, "shapes": []})",
         "sprite 'a': note: number out of range"},
    };
    for (const Case& c : cases) {
        // A valid sprite comes first, so a message that blamed the first sprite, or the file as a
        // whole, would fail the match on 'a'. With the body 5 the text becomes {"fine": {...},
        // "a": 5}.
        const std::string json =
            std::string(R"({"fine": {"size": [2, 2], "shapes": []}, "a": )") + c.sprite + "}";
        expect_load_error(json, c.expect);
    }
}

// Numbers a float holds but no sprite needs: each is refused with the field and its range,
// before a texture is sized or a shape painted from it (painting loops over every texel of
// every shape, and over every point of a polygon).
TEST(SpriteArt, AbsurdNumbersAndCountsAreOutOfRange) {
    // Builds a sprite body whose one polygon has the given number of points. They are all the same
    // valid point, so the count is the one thing that can be out of range.
    auto polygon = [](int points) {
        std::string p = R"({"size": [4, 4], "shapes": [{"polygon": [)";
        // The comma goes before every entry but the first, because JSON allows none at the end:
        // two points give [1, 2],[1, 2].
        for (int i = 0; i < points; ++i) p += std::string(i ? "," : "") + "[1, 2]";
        return p + "]}]}";
    };
    // Same idea for the number of shapes: n equal circles, each valid by itself.
    auto shapes = [](int n) {
        std::string p = R"({"size": [4, 4], "shapes": [)";
        for (int i = 0; i < n; ++i) p += std::string(i ? "," : "") + R"({"circle": [1, 1, 1]})";
        return p + "]}";
    };
    struct Case {
        // Owns its text, unlike the tables above, because polygon() and shapes() return
        // temporaries that a plain pointer would outlive.
        std::string sprite;  // the body of sprite 'a'
        const char* expect;
    };
    // Indexes in the messages count from zero, so circle[2] is the radius and polygon[1][1] is the
    // second number of the second point. The list counts are one past their limits, 65 points
    // against 64 and 33 shapes against 32.
    const Case cases[] = {
        {R"({"size": [1000000, 4], "shapes": []})",
         "sprite 'a': size must be [w, h] within 1..2048"},
        {R"({"size": [4, 4], "pixels_per_unit": 0.001, "shapes": []})",
         "sprite 'a': pixels_per_unit: 0.001 is out of range 1..4096"},
        {R"({"size": [4, 4], "shapes": [{"circle": [1, 1, -1]}]})",
         "sprite 'a': shapes[0]: circle[2]: -1 is out of range 0..4096"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1000000, 1]}]})",
         "sprite 'a': shapes[0]: rect[2]: 1000000 is out of range 0..4096"},
        {R"({"size": [4, 4], "shapes": [{"rect": [0, 0, 1, 1], "corner": -2}]})",
         "sprite 'a': shapes[0]: corner: -2 is out of range 0..2048"},
        {R"({"size": [4, 4], "shapes": [{"ring": [1, 1, 1, -0.5]}]})",
         "sprite 'a': shapes[0]: ring[3]: -0.5 is out of range 0..4096"},
        {R"({"size": [4, 4], "shapes": [{"glyph": "a", "center": [1e30, 2], "size": 2}]})",
         "sprite 'a': shapes[0]: center[0]: 1e+30 is out of range -4096..4096"},
        {R"({"size": [4, 4], "shapes": [{"polygon": [[0, 0], [1, -5000], [2, 0]]}]})",
         "sprite 'a': shapes[0]: polygon[1][1]: -5000 is out of range -4096..4096"},
        {polygon(65), "sprite 'a': shapes[0]: polygon: 65 entries is out of range 3..64"},
        {shapes(33), "sprite 'a': shapes: 33 entries is out of range 0..32"},
    };
    for (const Case& c : cases) {
        const std::string json =
            std::string(R"({"fine": {"size": [2, 2], "shapes": []}, "a": )") + c.sprite + "}";
        expect_load_error(json, c.expect);
    }
    // The bounds themselves are taken.
    std::string error;
    // Puts several limits in one file: width 2048 and height 1, 4096 pixels per unit, a circle at
    // -4096 and 4096 with radius 4096, and 64 points in sprite 'b'. A range check written with the
    // wrong comparison would refuse one of them.
    const std::string edge = R"({"a": {"size": [2048, 1], "pixels_per_unit": 4096, "shapes": [)"
                             R"({"circle": [-4096, 4096, 4096]}]}, "b": )" +
                             polygon(64) + "}";
    EXPECT_TRUE(engine::parse_sprite_file(edge, error)) << error;
    EXPECT_TRUE(engine::parse_sprite_file(R"({"c": )" + shapes(32) + "}", error)) << error;
}

TEST(SpriteArt, ReaderErrorsOutsideASpriteGiveTheLine) {
    struct Case {
        const char* json;
        const char* expect;
    };
    const Case cases[] = {
        {"{\n\"a\": 1e400}", "sprite 'a': number out of range (line 2)"},
        {"{\"a\": {\"size\": [4, 4],\n\n \"shapes\": [}}",
         "sprite 'a': shapes[0]: not valid JSON (line 3)"},
        {"{\"a\": {}", "not valid JSON (line 1)"},
    };
    for (const Case& c : cases) expect_load_error(c.json, c.expect);
}

TEST(SpriteArt, RasterCoversShapesAndWhiteKeepsAlpha) {
    std::string error;
    auto art = engine::parse_sprite_file(R"({"s": {"size": [20, 10], "shapes": [
        {"rect": [0, 0, 10, 10], "color": "#ff0000"},
        {"circle": [15, 5, 4], "color": "#0000ff80"}]}})",
                                         error);
    ASSERT_TRUE(art) << error;
    // Pitch is the length of a row in bytes and may include padding, so it is divided by the 4
    // bytes of a pixel to step whole rows. Values read as alpha, red, green, blue from the top
    // byte down.
    auto pixel = [](SDL_Surface* s, int x, int y) {
        return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    SDL_Surface* normal = engine::rasterise((*art)[0], false, nullptr);
    SDL_Surface* white = engine::rasterise((*art)[0], true, nullptr);
    // Stops the test here on a null surface, since pixel() would read through it.
    ASSERT_TRUE(normal && white);
    EXPECT_EQ(pixel(normal, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(white, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(normal, 15, 5) >> 24, 0x80u);  // half-transparent blue
    // Blue stays at full strength beside alpha 0x80, so colour is not multiplied by alpha; that
    // would give about 0x80 here.
    EXPECT_EQ(pixel(normal, 15, 5) & 0xFFu, 0xFFu);
    EXPECT_EQ(pixel(white, 15, 5), 0x80FFFFFFu);
    // The centre of this pixel, (19.5, 0.5), is about 6.4 from the circle's centre at (15, 5),
    // well beyond its radius of 4.
    EXPECT_EQ(pixel(normal, 19, 0), 0u);  // outside every shape
    SDL_FreeSurface(normal);
    SDL_FreeSurface(white);
}

TEST(SpriteArt, ColoursParse) {
    // Six digits mean full alpha, and 0x80 is 128 of 255. The next check adds a fourth pair for
    // alpha. A missing # or a digit that is not hex gives no colour.
    EXPECT_EQ(engine::parse_color("#ff8000"), (engine::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(engine::parse_color("#00000000"), (engine::Color{0, 0, 0, 0}));
    EXPECT_FALSE(engine::parse_color("ff8000"));
    EXPECT_FALSE(engine::parse_color("#ff80zz"));
}

}  // namespace

// A ring's band must hold every texel with any alpha kInkMargin clear of its edges (or the
// band would cut ink off), and only art with a hole worth it gets one.
TEST(SpriteArt, InkBandsHoldAllTheInkOfRingsAndOnlyOfRings) {
    // Nothing is drawn on this surface; it backs the software renderer that the cache is given.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    struct Case {
        const char* name;
        const char* shapes;
        int side;
        bool band;
    };
    // The second ring's centre is (8, 6) off the middle, 10 texels away, so its distances from the
    // middle spread 10 further each way. The faint dot has alpha 0x10, yet it is enough to rule
    // out a band.
    const Case cases[] = {
        {"two rings, one faint", R"({"ring": [128, 128, 120, 10], "color": "#ffffff50"},
            {"ring": [128, 128, 112, 5], "color": "#ffffff"})",
         256, true},
        {"a ring off the centre", R"({"ring": [120, 134, 100, 8], "color": "#ffd060"})", 256, true},
        {"a disc", R"({"circle": [128, 128, 120], "color": "#ffffff"})", 256, false},
        {"a ring with a dot at its centre", R"({"ring": [128, 128, 120, 10], "color": "#ffffff"},
            {"circle": [128, 128, 3], "color": "#ffffff10"})",
         256, false},
        {"a ring with little hole", R"({"ring": [128, 128, 90, 100], "color": "#ffffff"})", 256,
         false},
        {"a small ring", R"({"ring": [32, 32, 28, 4], "color": "#ffffff"})", 64, false},
        {"nothing drawn", R"({"circle": [128, 128, 60], "color": "#ffffff00"})", 256, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string side = std::to_string(c.side);
        std::string error;
        auto art = engine::parse_sprite_file(
            R"({"s": {"size": [)" + side + ", " + side + R"(], "shapes": [)" + c.shapes + "]}}",
            error);
        ASSERT_TRUE(art) << error;
        // Painted before the art is moved into the cache, as (*art)[0] can't be relied on after
        // that.
        SDL_Surface* raster = engine::rasterise((*art)[0], false, nullptr);
        ASSERT_NE(raster, nullptr);
        engine::SpriteCache cache(renderer, nullptr);
        cache.add(std::move(*art));
        const engine::SpriteCache::Entry& e = cache.get("s");
        EXPECT_EQ(e.hole > 0.0f, c.band);
        if (e.hole > 0.0f) {
            EXPECT_LT(e.hole, e.reach);
            // Distances run from the middle of the sprite, not from the ring's own centre.
            const float mid = static_cast<float>(c.side) * 0.5f;
            int outside = 0, inked = 0;
            for (int y = 0; y < raster->h; ++y) {
                for (int x = 0; x < raster->w; ++x) {
                    const Uint32 p =
                        static_cast<const Uint32*>(raster->pixels)[y * (raster->pitch / 4) + x];
                    if ((p >> 24) == 0) continue;
                    ++inked;
                    // Half a texel is added to measure from the texel's centre: in a 256 sprite,
                    // texel (0, 0) lies at (0.5, 0.5), about 180.3 from the middle.
                    const float d = std::hypot(static_cast<float>(x) + 0.5f - mid,
                                               static_cast<float>(y) + 0.5f - mid);
                    outside += d < e.hole + engine::SpriteCache::kInkMargin ||
                               d > e.reach - engine::SpriteCache::kInkMargin;
                }
            }
            // Without this a blank raster would pass, since no ink means none outside the band.
            EXPECT_GT(inked, 1000);
            EXPECT_EQ(outside, 0);
        }
        SDL_FreeSurface(raster);
    }
    // Each cache ended with its loop pass, so none still holds the renderer. The surface goes last
    // because the renderer draws to it.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
