#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using engine::Button;
using engine::Entity;
using engine::Vec2;

// Canvas centre is (540, 960); rect positions below are offsets from their parent's centre.
class HitTest : public test::UiTest {
protected:
    Entity& menu = panel("menu", {0, 0}, {800, 800});
    Button& back = button("back", {0, 0}, {400, 400}, &menu);        // 340..740 x 760..1160
    Button& front = button("front", {100, 100}, {200, 200}, &menu);  // later sibling: on top
    Button& inner = button("inner", {-100, -100}, {100, 100}, &back.entity());  // child of back
    Button& hidden = button("hidden", {-300, 300}, {100, 100}, &menu);
    Button& locked = button("locked", {300, 300}, {100, 100}, &menu);
    Button& off = button("off", {300, -300}, {100, 100}, &menu);
    Button& under_hidden = button("under_hidden", {-300, 300}, {100, 100});  // top-level, first
    Button& under_locked = button("under_locked", {300, 300}, {100, 100});

    HitTest() {
        // The two "under" buttons were created after the menu, so they draw over it: move the
        // menu to the end so it is on top again.
        menu.set_parent(nullptr);
        menu.set_parent(&canvas);
        hidden.set_visible(false);
        locked.set_interactable(false);
        off.entity().set_active(false);
    }

    std::string hit_name(Vec2 p) const {
        Entity* e = ui.hit_test(p);
        return e ? e->name() : "-";
    }
};

TEST_F(HitTest, PicksTheTopmostAcceptingWidget) {
    struct Case {
        Vec2 point;
        const char* expect;
    };
    const Case cases[] = {
        {{450, 1000}, "back"},
        {{650, 1070}, "front"},         // where front overlaps back
        {{440, 860}, "inner"},          // inner sits on its parent
        {{340, 760}, "back"},           // top-left edge is inside
        {{740, 960}, "-"},              // right edge is outside, and the menu is no widget
        {{240, 1260}, "under_hidden"},  // a hidden button lets presses through
        {{840, 1260}, "under_locked"},  // so does a non-interactable one
        {{840, 660}, "-"},              // an inactive one is not there
        {{10, 10}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(hit_name(c.point), c.expect);
    }
}

TEST_F(HitTest, FollowsMovedPanelsAndDeactivatedOnes) {
    EXPECT_EQ(hit_name({500, 1000}), "back");
    menu.get<engine::UiRect>()->set_position({-200, 0});
    EXPECT_EQ(hit_name({500, 1000}), "front");  // front moved with its panel: 340..540
    EXPECT_EQ(inner.entity().get<engine::UiRect>()->canvas_centre(), (Vec2{240, 860}));
    menu.set_active(false);
    EXPECT_EQ(hit_name({500, 1000}), "-");
}

TEST_F(HitTest, LaterCanvasAndBlockingImageAreOnTop) {
    auto& popup_root = world.create("popup");
    popup_root.add<engine::Canvas>();
    auto& backdrop = world.create("backdrop", &popup_root);
    backdrop.add<engine::UiRect>(Vec2{0, 0}, engine::Canvas::kReferenceSize);
    auto& image = backdrop.add<engine::Image>("dim");
    image.set_blocks_pointer(true);
    auto& ok = backdrop.add<Button>();
    const Vec2 p{450, 1000};             // on "back" in the first canvas
    EXPECT_EQ(hit_name(p), "backdrop");  // the image's own button is not blocked

    ok.set_visible(false);
    EXPECT_EQ(hit_name(p), "-");  // swallowed: nothing under the backdrop is hit
    image.set_visible(false);
    EXPECT_EQ(hit_name(p), "back");

    // An earlier sort order puts the popup canvas under the first one again.
    image.set_visible(true);
    popup_root.get<engine::Canvas>()->set_sort_order(-1);
    EXPECT_EQ(hit_name(p), "back");
}

class Clicks : public test::UiTest {
protected:
    Button& a = button("a", {-200, 0}, {200, 200});  // 240..440 x 860..1060
    Button& b = button("b", {200, 0}, {200, 200});   // 640..840
    int a_clicks = 0;
    int b_clicks = 0;

    Clicks() {
        a.on_click([this] { ++a_clicks; });
        b.on_click([this] { ++b_clicks; });
    }
};

TEST_F(Clicks, FireOnlyWhenUpLandsOnTheWidgetThatWasPressed) {
    const Vec2 on_a{340, 960};
    const Vec2 on_b{740, 960};
    const Vec2 nowhere{540, 300};
    struct Case {
        const char* name;
        Vec2 down;
        Vec2 up;
        int a;
        int b;
    };
    const Case cases[] = {
        {"tap a", on_a, on_a, 1, 0},
        {"slide a to b", on_a, on_b, 0, 0},
        {"slide b to a", on_b, on_a, 0, 0},
        {"slide a off", on_a, nowhere, 0, 0},
        {"slide in from nowhere", nowhere, on_a, 0, 0},
        {"within a", on_a, on_a + Vec2{90, 90}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a_clicks = b_clicks = 0;
        down(c.down);
        push(engine::PointerEvent::Kind::Move, c.up);
        frame();
        up(c.up);
        EXPECT_EQ(a_clicks, c.a);
        EXPECT_EQ(b_clicks, c.b);
        EXPECT_FALSE(a.pressed());
        EXPECT_FALSE(b.pressed());
    }
}

TEST_F(Clicks, PressedHoldsBetweenDownAndUpPerPointer) {
    down({340, 960}, 0);
    EXPECT_TRUE(a.pressed());
    down({740, 960}, 1);  // a second finger
    EXPECT_TRUE(b.pressed());
    up({740, 960}, 1);
    EXPECT_FALSE(b.pressed());
    EXPECT_TRUE(a.pressed());
    EXPECT_EQ(b_clicks, 1);
    up({340, 960}, 0);
    EXPECT_EQ(a_clicks, 1);
}

TEST_F(Clicks, HidingAPressedWidgetCancelsItsClick) {
    struct Case {
        const char* name;
        void (*hide)(Button&);
    };
    const Case cases[] = {
        {"set_visible", [](Button& x) { x.set_visible(false); }},
        {"set_interactable", [](Button& x) { x.set_interactable(false); }},
        {"deactivate", [](Button& x) { x.entity().set_active(false); }},
        {"disable", [](Button& x) { x.set_enabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a_clicks = 0;
        down({340, 960});
        ASSERT_TRUE(a.pressed());
        c.hide(a);
        EXPECT_FALSE(a.pressed());
        // Shown again before the finger lifts: the old press is gone all the same.
        a.set_visible(true);
        a.set_interactable(true);
        a.set_enabled(true);
        a.entity().set_active(true);
        up({340, 960});
        EXPECT_EQ(a_clicks, 0);
    }
}

TEST_F(Clicks, WorkAtTimeScaleZero) {
    world.set_time_scale(0.0f);
    tap({340, 960});
    EXPECT_EQ(a_clicks, 1);
}

TEST_F(Clicks, SeveralListenersAndOnesThatDestroyTheirButton) {
    std::vector<std::string> order;
    a.on_click([&] { order.push_back("second"); });
    a.on_click([&] {
        order.push_back("third");
        world.destroy(a.entity());
    });
    tap({340, 960});
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(a_clicks, 1);
    tap({340, 960});  // gone
    EXPECT_EQ(a_clicks, 1);
}

TEST_F(Clicks, ClickRefusesWhatAPlayerCouldNotTap) {
    EXPECT_TRUE(a.click());
    a.set_interactable(false);
    EXPECT_FALSE(a.click());
    a.set_interactable(true);
    a.entity().set_active(false);
    EXPECT_FALSE(a.click());
    EXPECT_EQ(a_clicks, 1);
}

}  // namespace
