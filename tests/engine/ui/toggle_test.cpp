/*
 * Checks when a toggle reports a change. The listener added in the constructor appends each value
 * it is given to heard, so the tests can compare both the number and the order of notifications.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace {

class ToggleTest : public test::UiTest {
protected:
    engine::Toggle& toggle = panel("sound", {0, 0}, {100, 100}).add<engine::Toggle>();
    std::vector<bool> heard;

    ToggleTest() {
        toggle.on_value_changed([this](bool on) { heard.push_back(on); });
    }
};

TEST_F(ToggleTest, NotifiesOnlyRealChanges) {
    toggle.set_is_on(false);  // already off
    EXPECT_TRUE(heard.empty());
    toggle.set_is_on(true);
    toggle.set_is_on(true);
    toggle.set_is_on(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // The silent set still changes the value, so the set_is_on(true) after it changes nothing and
    // heard keeps its two entries.
    toggle.set_is_on_without_notify(true);
    EXPECT_TRUE(toggle.is_on());
    toggle.set_is_on(true);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ToggleTest, TapFlipsItAndNotifies) {
    tap({540, 960});
    tap({540, 960});
    tap({540, 960});
    EXPECT_TRUE(toggle.is_on());
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    // Three taps from off end at on; a fourth that got through would turn it off.
    toggle.set_interactable(false);
    tap({540, 960});
    EXPECT_TRUE(toggle.is_on());
}

TEST_F(ToggleTest, CopiesKeepTheValueButNotTheListeners) {
    auto t = world.create_template("row");
    auto& proto = world.prototype(t);
    proto.add<engine::UiRect>(engine::Vec2{0, 0}, engine::Vec2{100, 100});
    auto& original = proto.add<engine::Toggle>(true);
    int template_heard = 0;
    original.on_value_changed([&](bool) { ++template_heard; });

    // The copy starts on, so switching it off is a real change that a copied listener would have
    // counted.
    auto& copy = *world.instantiate(t, &canvas).get<engine::Toggle>();
    EXPECT_TRUE(copy.is_on());
    copy.set_is_on(false);
    EXPECT_EQ(template_heard, 0);
}

}  // namespace
