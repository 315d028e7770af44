// Boxes that follow their text at the player's text size, laid out by the UiSystem with a
// measure as simple as can show it: each character half its font wide, lines a quarter
// taller than the font, broken anywhere. The renderer's own layout rules are tested with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui_fixture.h"

namespace {

using engine::FitText;
using engine::Text;
using engine::UiRect;
using engine::Vec2;
using Mode = FitText::Mode;

class FitTextTest : public test::UiTest {
protected:
    FitTextTest() {
        ui.set_text_measure([this](std::string_view t, int px, float max_width) {
            ++measured;
            const float size = std::round(static_cast<float>(px) * ui.text_scale());
            const float glyph = size * 0.5f;
            const auto n = static_cast<float>(t.size());
            const float per_line =
                max_width > 0 ? std::max(1.0f, std::floor(max_width / glyph)) : n;
            const float lines = std::ceil(n / per_line);
            return Vec2{std::min(n, per_line) * glyph, lines * size * 1.25f};
        });
    }
    engine::Entity& boxed(const std::string& text, Vec2 at, Vec2 size, float font, Mode mode,
                          engine::Entity* parent = nullptr) {
        engine::Entity& e = panel("Label", at, size, parent);
        e.add<Text>(text, font);
        e.add<FitText>(mode);
        return e;
    }
    void lay_out(float scale) {
        ui.set_text_scale(scale);
        ui.layout();
    }
    int measured = 0;
};

TEST_F(FitTextTest, BoxesAndFontsFollowTheTextAtEachSize) {
    struct Case {
        const char* name;
        Mode mode;
        bool top;
        std::string text;
        Vec2 size;  // as built, at 40 px, centred at (0, 100)
        float scale;
        Vec2 want_size;
        float want_y;
        float want_font;
        float padding = 0.0f;  // each side
    };
    const std::string ten(10, 'a');
    // clang-format off
    const Case cases[] = {
        // 10 glyphs of 20 = 200 wide, one line 50 tall: fits as built.
        {"fits", Mode::Grow, false, ten, {400, 50}, 1.0f, {400, 50}, 100, 40},
        // At 150 % a line is 75 tall: the box grows about its centre.
        {"grows taller", Mode::Grow, false, ten, {400, 50}, 1.5f, {400, 75}, 100, 40},
        // 10 glyphs of 30 in 240: 8 a line, two lines of 75.
        {"wraps to a second line", Mode::Grow, false, ten, {240, 80}, 1.5f, {240, 150}, 100, 40},
        {"a list keeps its top edge", Mode::Grow, true, ten, {400, 50}, 1.5f, {400, 75}, 112.5f,
         40},
        // 10 glyphs in 240 x 50 on one line: 24 a glyph, a 48 px drawn font, 32 before 150 %.
        {"shrinks into the box", Mode::Shrink, false, ten, {240, 60}, 1.5f, {240, 60}, 100, 32},
        // The floor, 40 px drawn, is 27 before 150 % (41 drawn): still two lines, so it grows.
        {"grows past the floor", Mode::Shrink, false, ten, {200, 60}, 1.5f, {200, 102.5f}, 100,
         27},
        // 300 less 30 each side holds 8 glyphs of 30: two lines where the box's width held one.
        {"the padding narrows the lines", Mode::Grow, false, ten, {300, 80}, 1.5f, {300, 150},
         100, 40, 30},
        {"an empty text keeps its box", Mode::Grow, false, "", {100, 10}, 1.5f, {100, 10}, 100,
         40},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Entity& e = boxed(c.text, Vec2{0, 100}, c.size, 40.0f, c.mode);
        e.get<Text>()->set_top_aligned(c.top);
        e.get<Text>()->set_padding(c.padding);
        lay_out(c.scale);
        const auto* rect = e.get<UiRect>();
        EXPECT_FLOAT_EQ(rect->size().x, c.want_size.x);
        EXPECT_FLOAT_EQ(rect->size().y, c.want_size.y);
        EXPECT_FLOAT_EQ(rect->position().y, c.want_y);
        EXPECT_FLOAT_EQ(e.get<Text>()->font_size(), c.want_font);
        // Back at 100 %: the box and the font as built.
        lay_out(1.0f);
        EXPECT_FLOAT_EQ(rect->size().y, c.size.y);
        EXPECT_FLOAT_EQ(rect->position().y, 100.0f);
        EXPECT_FLOAT_EQ(e.get<Text>()->font_size(), 40.0f);
        world.destroy(e);
        world.frame(engine::RealSeconds{0.016f});
    }
}

TEST_F(FitTextTest, HiddenTextsAreFittedAndOnlyChangesAreMeasured) {
    engine::Entity& holder = panel("Panel", Vec2{}, Vec2{800, 800});
    engine::Entity& e =
        boxed(std::string(10, 'a'), Vec2{}, Vec2{400, 50}, 40.0f, Mode::Grow, &holder);
    holder.set_active(false);
    lay_out(1.5f);
    EXPECT_FLOAT_EQ(e.get<UiRect>()->size().y, 75.0f) << "a panel opens laid out";
    const int after_first = measured;
    ui.layout();
    EXPECT_EQ(measured, after_first) << "nothing changed";
    e.get<Text>()->set_text(std::string(20, 'a'));  // 600 wide at 30 a glyph: two lines
    ui.layout();
    EXPECT_GT(measured, after_first);
    EXPECT_FLOAT_EQ(e.get<UiRect>()->size().y, 150.0f);
}

TEST_F(FitTextTest, WithoutAMeasureBoxesStayAsBuilt) {
    ui.set_text_measure(nullptr);
    engine::Entity& e = boxed(std::string(40, 'a'), Vec2{}, Vec2{100, 20}, 40.0f, Mode::Shrink);
    lay_out(1.5f);
    EXPECT_FLOAT_EQ(e.get<UiRect>()->size().y, 20.0f);
    EXPECT_FLOAT_EQ(e.get<Text>()->font_size(), 40.0f);
}

TEST_F(FitTextTest, ADestroyedTextLeavesTheSystem) {
    engine::Entity& e = boxed("abc", Vec2{}, Vec2{100, 20}, 40.0f, Mode::Grow);
    world.destroy(e);
    world.frame(engine::RealSeconds{0.016f});
    const int before = measured;
    lay_out(1.5f);  // a new size re-measures every listed text
    EXPECT_EQ(measured, before);
}

}  // namespace
