/*
 * Drives a text field as a player would: taps give or end focus, typed text and keys are queued on
 * the world's input, and the next frame applies them. Callbacks record each reported change and
 * each finished edit, so the tests check what was reported as well as the resulting text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using engine::InputField;

class InputFieldTest : public test::UiTest {
protected:
    // Positions count from the canvas centre, (540, 960) in tap coordinates: -400 puts the field's
    // centre at y 560, where tap_field() taps, and 400 puts the button's at 1360.
    InputField& field = panel("name", {0, -400}, {600, 100}).add<InputField>();  // y 510..610
    engine::Button& ok = button("ok", {0, 400}, {200, 100});                     // y 1310..1410
    std::vector<std::string> changes;
    std::vector<std::string> ends;

    InputFieldTest() {
        field.on_change([this](const std::string& s) { changes.push_back(s); });
        field.on_end_edit([this](const std::string& s) { ends.push_back(s); });
    }
    void tap_field() { tap({540, 560}); }
};

TEST_F(InputFieldTest, TypingLimitAndBackspaceWorkInCodePoints) {
    struct Frame {
        std::string text;
        int backspaces;  // applied after the frame's text
    };
    struct Case {
        const char* name;
        std::size_t limit;
        std::vector<Frame> frames;
        std::string expect;
    };
    // A stray byte, a cut-off pair, a newline, a control and an encoded surrogate.
    const std::string junk = std::string("a\xff\xc3(b\n\x01") + "c\xed\xa0\x80";
    // A limit of 0 means no limit. In the mixed row the first two frames fill all 4 places, so z
    // is refused and the two backspaces erase é and 😀, leaving "a你".
    const Case cases[] = {
        {"ascii", 0, {{"abc", 0}, {"de", 1}}, "abcd"},
        {"chinese within the limit", 6, {{"你好", 0}}, "你好"},
        {"chinese cut at the limit", 4, {{"你好", 0}, {"世界和平", 0}}, "你好世界"},
        {"backspace erases a whole character", 0, {{"你好世界", 0}, {"", 1}}, "你好世"},
        {"room after a backspace", 3, {{"一二三四", 0}, {"", 1}, {"五六", 0}}, "一二五"},
        {"mixed widths", 4, {{"a你", 0}, {"😀é", 0}, {"z", 2}}, "a你"},
        {"more backspaces than text", 0, {{"好", 5}}, ""},
        {"malformed bytes and controls dropped", 0, {{junk, 0}}, "a(bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.set_text("");
        field.set_character_limit(c.limit);
        tap_field();
        ASSERT_TRUE(field.focused());
        for (const Frame& f : c.frames) {
            world.input().type_text(f.text);
            for (int i = 0; i < f.backspaces; ++i) world.input().press_backspace();
            frame();
        }
        EXPECT_EQ(field.text(), c.expect);
    }
}

TEST_F(InputFieldTest, FocusComesFromAClickAndEndsOnEnterOrATapElsewhere) {
    world.input().type_text("ignored");
    frame();
    EXPECT_EQ(field.text(), "");  // not focused yet

    tap_field();
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(ui.focused(), &field);
    world.input().type_text("Ann");
    // Text and Enter share a frame: the text goes in first, so the finished edit already reports
    // "Ann".
    world.input().press_enter();
    frame();
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"Ann"}));

    tap_field();
    tap_field();  // tapping the focused field keeps the edit going
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(ends.size(), 1u);

    int ok_clicks = 0;
    // A click that still finds the field focused adds 100, so a total of 1 proves both a single
    // click and that focus had gone before it.
    ok.on_click([&] { ok_clicks += field.focused() ? 100 : 1; });
    tap({540, 1360});  // the edit ends on Down, before the button's click
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Ann", "Ann"}));
    EXPECT_EQ(ok_clicks, 1);
}

TEST_F(InputFieldTest, HidingTheFocusedFieldDropsFocusSilently) {
    tap_field();
    field.entity().set_active(false);
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_FALSE(field.focused());
    field.entity().set_active(true);
    // Showing the field again does not bring its focus back, so this text is dropped.
    world.input().type_text("x");
    frame();
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(ends.empty());

    field.set_visible(false);
    EXPECT_FALSE(ui.focus(&field));
    field.set_visible(true);
    EXPECT_TRUE(ui.focus(&field));
}

TEST_F(InputFieldTest, SetTextCleansCutsAndReportsOnlyChanges) {
    field.set_character_limit(2);
    field.set_text("日本語");
    EXPECT_EQ(field.text(), "日本");
    // Setting the text it already holds reports nothing, but lowering the limit below cuts it to
    // one character and does report.
    field.set_text("日本");
    field.set_character_limit(1);
    EXPECT_EQ(field.text(), "日");
    EXPECT_EQ(changes, (std::vector<std::string>{"日本", "日"}));
}

}  // namespace
