/*
 * Checks how a camera maps world positions to screen pixels and back, and which camera is picked
 * as the main one. The scale comes from the screen height and the half height, and the width
 * follows from the aspect. The cameras are components on entities in the fixture's world, so the
 * screen size, the entity's position and its active state all feed the results.
 */
#include <gtest/gtest.h>

#include <string>

#include "render_fixture.h"

namespace {

using engine::Camera;
using engine::Vec2;
using engine::Vec3;

class CameraTest : public test::RenderTest {
protected:
    Camera& make_camera(Vec3 at, const char* tag = "") {
        auto& e = world.create("camera");
        e.set_position(at);
        e.set_tag(tag);
        return e.add<Camera>();
    }
};

TEST_F(CameraTest, HalfHeightMapsToTheScreenEdges) {
    struct Case {
        Vec2 screen;
        float half_height;
        Vec3 offset;  // from the camera, world units
        Vec2 expect_px;
    };
    // The x scale is the y scale: in landscape 1080 px over 10 units is 108 px per unit, so 5 *
    // 16/9 units is 960 px right of the centre at 960.
    const Case cases[] = {
        {{1080, 1920}, 5.0f, {0, 5}, {540, 0}},      // 5 units up: top edge
        {{1080, 1920}, 5.0f, {0, -5}, {540, 1920}},  // bottom edge
        {{1080, 1920}, 5.0f, {0, 0}, {540, 960}},
        // 1920 px over 10 units: 192 px per unit, in x as well.
        {{1080, 1920}, 5.0f, {1, 2.5f}, {540 + 192, 480}},
        // Landscape: the width follows the aspect, 5 * 16/9 units to the right edge.
        {{1920, 1080}, 5.0f, {5.0f * 16.0f / 9.0f, 0}, {1920, 540}},
        {{1920, 1080}, 10.0f, {0, 10}, {960, 0}},
    };
    auto& cam = make_camera({3.0f, -2.0f, -10.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) +
                     " h=" + std::to_string(c.half_height));
        world.set_screen_size(c.screen);
        ASSERT_TRUE(cam.set_half_height(c.half_height));
        // The camera stands off the origin, so a mapping that ignored its position would fail. Its
        // z of -10 against the point's 0 must not change the scale.
        Vec2 px = cam.world_to_screen(Vec3{3.0f + c.offset.x, -2.0f + c.offset.y, 0.0f});
        EXPECT_NEAR(px.x, c.expect_px.x, 1e-2f);
        EXPECT_NEAR(px.y, c.expect_px.y, 1e-2f);
        EXPECT_NEAR(cam.aspect(), c.screen.x / c.screen.y, 1e-6f);
    }
}

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
    const Vec2 screens[] = {{1080, 1920}, {1920, 1080}, {720, 1280}, {2400, 1080}};
    const Vec3 cameras[] = {{0, 0}, {12.5f, -40.0f}, {-3.0f, 7.25f}};
    // Some of these lie outside some screens, such as x 2399 on a width of 1080, so neither
    // direction may clamp to the screen.
    const Vec2 pixels[] = {{0, 0}, {1, 1}, {100, 1500}, {719, 3}, {2399, 1079}};
    for (Vec2 screen : screens) {
        world.set_screen_size(screen);
        for (Vec3 at : cameras) {
            auto& cam = make_camera(at);
            for (Vec2 px : pixels) {
                SCOPED_TRACE(std::to_string(screen.x) + " cam " + std::to_string(at.x) + " px " +
                             std::to_string(px.x) + "," + std::to_string(px.y));
                Vec3 w = cam.screen_to_world(px);
                Vec2 back = cam.world_to_screen(w);
                EXPECT_NEAR(back.x, px.x, 1e-2f);
                EXPECT_NEAR(back.y, px.y, 1e-2f);
            }
            // The centre of the screen is the camera, and y grows upward in the world.
            Vec3 centre = cam.screen_to_world(screen * 0.5f);
            EXPECT_NEAR(centre.x, at.x, 1e-4f);
            EXPECT_NEAR(centre.y, at.y, 1e-4f);
            EXPECT_GT(cam.screen_to_world({0, 0}).y, cam.screen_to_world({0, 10}).y);
            world.destroy(cam.entity());
        }
    }
}

TEST_F(CameraTest, FollowsItsEntityAndRefusesABadHalfHeight) {
    auto& cam = make_camera({0, 0});
    // Moved after the camera was added and with no step in between, so the camera must read its
    // entity's position at the time of the call.
    cam.entity().set_position(Vec3{10.0f, 0.0f, 0.0f});
    EXPECT_NEAR(cam.world_to_screen(Vec3{10.0f, 0.0f, 0.0f}).x, 540.0f, 1e-3f);
    EXPECT_FALSE(cam.set_half_height(0.0f));
    EXPECT_FALSE(cam.set_half_height(-1.0f));
    // A refused value leaves the old one in place, here still the default.
    EXPECT_FLOAT_EQ(cam.half_height(), Camera::kDefaultHalfHeight);
}

TEST_F(CameraTest, MainPrefersTheTaggedThenTheOldestShownCamera) {
    EXPECT_EQ(Camera::main(world), nullptr);
    auto& first = make_camera({0, 0});
    auto& second = make_camera({0, 0});
    EXPECT_EQ(Camera::main(world), &first);
    // The tag beats age: this camera is the newest of the three.
    auto& tagged = make_camera({0, 0}, Camera::kMainTag);
    EXPECT_EQ(Camera::main(world), &tagged);
    tagged.entity().set_active(false);
    EXPECT_EQ(Camera::main(world), &first);
    // No step runs after the destroy, so a destroyed camera must drop out at once.
    world.destroy(first.entity());
    EXPECT_EQ(Camera::main(world), &second);
}

}  // namespace
