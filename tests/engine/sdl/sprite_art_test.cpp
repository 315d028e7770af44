#include <gtest/gtest.h>

#include "engine/sdl/sprite_art.h"

namespace {

TEST(SpriteArt, BadContentNamesTheSpriteAndField) {
    struct Case {
        const char* json;
        const char* expect;
    };
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"a": {"size": [0, 4], "shapes": []}})", "sprite 'a': size"},
        {R"({"a": {"size": [4, 4]}})", "sprite 'a': shapes must be a list"},
        {R"({"a": {"size": [4, 4], "shapes": [{"blob": 1}]}})", "sprite 'a': shapes[0]: shape kind"},
        {R"({"a": {"size": [4, 4], "shapes": [{"circle": [1, 2]}]}})", "shapes[0]: circle needs"},
        {R"({"a": {"size": [4, 4], "shapes": [{"rect": [0,0,1,1], "color": "red"}]}})", "color"},
        {R"({"b": {"size": [4, 4], "pixels_per_unit": 0, "shapes": []}})", "sprite 'b': pixels_per_unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(engine::parse_sprite_file(c.json, error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST(SpriteArt, RasterCoversShapesAndWhiteKeepsAlpha) {
    std::string error;
    auto art = engine::parse_sprite_file(R"({"s": {"size": [20, 10], "shapes": [
        {"rect": [0, 0, 10, 10], "color": "#ff0000"},
        {"circle": [15, 5, 4], "color": "#0000ff80"}]}})", error);
    ASSERT_TRUE(art) << error;
    auto pixel = [](SDL_Surface* s, int x, int y) {
        return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    SDL_Surface* normal = engine::rasterise((*art)[0], false, nullptr);
    SDL_Surface* white = engine::rasterise((*art)[0], true, nullptr);
    ASSERT_TRUE(normal && white);
    EXPECT_EQ(pixel(normal, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(white, 5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(normal, 15, 5) >> 24, 0x80u);  // half-transparent blue
    EXPECT_EQ(pixel(normal, 15, 5) & 0xFFu, 0xFFu);
    EXPECT_EQ(pixel(white, 15, 5), 0x80FFFFFFu);
    EXPECT_EQ(pixel(normal, 19, 0), 0u);  // outside every shape
    SDL_FreeSurface(normal);
    SDL_FreeSurface(white);
}

TEST(SpriteArt, ColoursParse) {
    EXPECT_EQ(engine::parse_color("#ff8000"), (engine::Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(engine::parse_color("#00000000"), (engine::Color{0, 0, 0, 0}));
    EXPECT_FALSE(engine::parse_color("ff8000"));
    EXPECT_FALSE(engine::parse_color("#ff80zz"));
}

}  // namespace
