/*
 * Feeds pointer events to a virtual joystick and reads back its value. A press sets the anchor,
 * moves of the same pointer id deflect the stick, and lifting it centres the value. Keys override
 * the finger until they are cleared. Pointer y grows downwards, the stick's y upwards.
 */
#include <gtest/gtest.h>

#include "engine/scene/virtual_joystick.h"

namespace {

using engine::PointerEvent;
using engine::Vec2;
using K = PointerEvent::Kind;

TEST(VirtualJoystick, PressPlacesDragDeflectsLiftCentres) {
    struct Case {
        const char* what;
        Vec2 down, move;
        Vec2 expect;
    };
    // The radius works out at 150: a drag of 75 gives 0.5, and 400 down is cut to 1. The diagonal
    // (300, -300) is about 424 long, so it shrinks to 0.7071 on each axis.
    const Case cases[] = {
        {"right half way", {500, 1500}, {575, 1500}, {0.5f, 0}},
        {"up is positive y", {500, 1500}, {500, 1350}, {0, 1}},
        {"clamped to the radius", {500, 1500}, {500, 1900}, {0, -1}},
        {"diagonal stays in the circle", {500, 1500}, {800, 1200}, {0.7071f, 0.7071f}},
        {"upper third ignored", {500, 600}, {650, 600}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::VirtualJoystick j;
        j.handle({K::Down, 1, c.down});
        j.handle({K::Move, 1, c.move});
        EXPECT_NEAR(j.value().x, c.expect.x, 1e-3f);
        EXPECT_NEAR(j.value().y, c.expect.y, 1e-3f);
        j.handle({K::Up, 1, c.move});
        EXPECT_EQ(j.value(), Vec2{});
        EXPECT_FALSE(j.touching());
    }
}

TEST(VirtualJoystick, OtherFingersAndTakenPressesDoNotSteer) {
    engine::VirtualJoystick j;
    j.set_press_filter([](Vec2 p) { return p.x > 900; });  // a button on the right
    j.handle({K::Down, 1, {1000, 1500}});
    EXPECT_FALSE(j.touching());
    j.handle({K::Down, 1, {300, 1500}});
    j.handle({K::Down, 2, {600, 1500}});  // a second finger does not move the anchor
    j.handle({K::Move, 2, {600, 1000}});
    EXPECT_EQ(j.value(), Vec2{});
    j.handle({K::Up, 2, {600, 1000}});
    EXPECT_TRUE(j.touching());
    EXPECT_EQ(j.anchor(), (Vec2{300, 1500}));
}

TEST(VirtualJoystick, KeysWinAndAreNormalised) {
    engine::VirtualJoystick j;
    j.handle({K::Down, 1, {300, 1500}});
    j.handle({K::Move, 1, {450, 1500}});
    j.set_keys({-1, 1});
    EXPECT_NEAR(j.value().x, -0.7071f, 1e-3f);
    EXPECT_NEAR(j.value().y, 0.7071f, 1e-3f);
    // Zero keys hand control back to the finger, still held 150 right of its anchor.
    j.set_keys({});
    EXPECT_NEAR(j.value().x, 1.0f, 1e-3f);
}

}  // namespace
