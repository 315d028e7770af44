// The keys' highlight: Tab and the arrows move it among the widgets a press could reach now,
// Enter clicks it. A widget under a modal backdrop, hidden or off is never reached, so keys
// cannot press what a finger cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using engine::Button;
using engine::NavKey;
using engine::Vec2;

// A two-by-two grid of buttons and, after them, a hidden modal panel with one button.
class Keys : public test::UiTest {
protected:
    Button& a = button("a", {-200, -100}, {300, 120});
    Button& b = button("b", {200, -100}, {300, 120});
    Button& c = button("c", {-200, 100}, {300, 120});
    Button& d = button("d", {200, 100}, {300, 120});
    engine::Entity& modal = panel("modal", {0, 0}, {1080, 1920});
    Button& ok = button("ok", {0, 400}, {300, 120}, &modal);
    std::vector<std::string> clicks;

    Keys() {
        modal.add<engine::Image>().set_blocks_pointer(true);
        modal.set_active(false);
        for (Button* x : {&a, &b, &c, &d, &ok}) {
            x->on_click([this, x] { clicks.push_back(x->entity().name()); });
        }
    }

    std::string highlighted() const {
        return ui.highlighted() ? ui.highlighted()->entity().name() : "-";
    }
    std::string keys(std::vector<NavKey> ks) {
        for (NavKey k : ks) world.input().press_nav(k);
        frame();
        return highlighted();
    }
    void enter() {
        world.input().press_enter();
        frame();
    }
};

TEST_F(Keys, TheArrowsAndTabMoveInReadingOrderAndEnterClicks) {
    EXPECT_EQ(highlighted(), "-");
    struct Case {
        std::vector<NavKey> keys;
        const char* lands;
    };
    const Case path[] = {
        {{NavKey::Down}, "a"},  // the first key shows where the highlight starts
        {{NavKey::Right}, "b"}, {{NavKey::Down}, "d"},     {{NavKey::Left}, "c"},
        {{NavKey::Up}, "a"},    {{NavKey::Up}, "a"},       // nothing above: it stays
        {{NavKey::Next}, "b"},  {{NavKey::Next, NavKey::Next}, "d"},
        {{NavKey::Next}, "a"},  // round again
        {{NavKey::Previous}, "d"},
    };
    for (const Case& step : path) {
        SCOPED_TRACE(step.lands);
        EXPECT_EQ(keys(step.keys), step.lands);
    }
    enter();
    EXPECT_EQ(clicks, std::vector<std::string>{"d"});
}

TEST_F(Keys, AModalPanelTakesTheKeysAndAPointerEndsTheHighlight) {
    keys({NavKey::Next});
    ASSERT_EQ(highlighted(), "a");
    modal.set_active(true);
    EXPECT_EQ(keys({NavKey::Next}), "ok") << "what the backdrop covers is out of reach";
    EXPECT_EQ(keys({NavKey::Down, NavKey::Left}), "ok");
    modal.set_active(false);
    frame();
    EXPECT_EQ(highlighted(), "-") << "hiding the highlighted widget drops it";
    enter();
    EXPECT_TRUE(clicks.empty()) << "Enter with no highlight clicks nothing";

    keys({NavKey::Next, NavKey::Next});
    ASSERT_EQ(highlighted(), "b");
    b.set_interactable(false);
    EXPECT_EQ(keys({NavKey::Next}), "a") << "a widget that stopped taking presses is skipped";
    tap(Vec2{540 + 200, 960 + 100});
    EXPECT_EQ(clicks, std::vector<std::string>{"d"});
    EXPECT_EQ(highlighted(), "-");
}

}  // namespace

namespace {

// In a battle the arrows steer: they move the highlight only while the game is paused.
TEST_F(Keys, WhereArrowsSteerTheyMoveTheHighlightOnlyWhilePaused) {
    ui.set_arrows_steer(true);
    EXPECT_EQ(keys({NavKey::Down, NavKey::Right}), "-");
    EXPECT_EQ(keys({NavKey::Next}), "a") << "Tab still does";
    world.set_time_scale(0.0f);
    EXPECT_EQ(keys({NavKey::Right}), "b");
    world.set_time_scale(1.0f);
    EXPECT_EQ(keys({NavKey::Down}), "b");
}

}  // namespace
