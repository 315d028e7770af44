// The camera and the walls that frame the player.
#include <gtest/gtest.h>

#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/camera_controller.h"
#include "game/enemies/wall_controller.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

class ArenaTest : public test::BareBattleTest {};

TEST_F(ArenaTest, CameraSnapsToThePlayerInsideItsBounds) {
    engine::Entity& cam = world.create("Main Camera");
    cam.set_position(Vec3{0.0f, 0.0f, -10.0f});
    game::CameraController c;
    c.minPosition = {-5.0f, -8.0f};
    c.maxPosition = {5.0f, 8.0f};
    cam.add<game::CameraController>(c);
    // Each axis is clamped separately: a player at (7, 3) holds the camera at x 5 while y still
    // follows to 3. The camera keeps its own z of -10 throughout.
    struct Case {
        Vec2 player;
        Vec3 camera;
    } cases[] = {{{1.5f, -2.0f}, {1.5f, -2.0f, -10.0f}},
                 {{7.0f, 3.0f}, {5.0f, 3.0f, -10.0f}},  // the player walks on past the view
                 {{-9.0f, -20.0f}, {-5.0f, -8.0f, -10.0f}},
                 {{5.0f, 8.0f}, {5.0f, 8.0f, -10.0f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.player.x << ", " << k.player.y);
        // No player entity is needed, because the camera follows this static position.
        GlobalToolBox::playerPosition = k.player;
        step();
        EXPECT_EQ(cam.position(), k.camera);
    }
}

TEST_F(ArenaTest, WallsFrameOneScreenAroundThePlayer) {
    // Set before the controller is added: the edges are checked below without a step in between,
    // so they take their width from this value at once.
    GlobalToolBox::RightWall_x = 2.8125f;  // 9:16
    engine::Entity& walls = world.create("Walls");
    const char* tags[] = {"topwall", "bottomwall", "leftwall", "rightwall"};
    for (const char* tag : tags) {
        engine::Entity& w = world.create(tag, &walls);
        w.set_tag(tag);
        w.set_layer(game::layers::kWall);
        w.add<engine::EdgeShape>();
    }
    walls.add<game::WallController>();
    // Looks a wall up by child index, which follows the order of the tags above and of the rows in
    // the expected table.
    auto edge = [&](int i) { return walls.children()[i]->get<engine::EdgeShape>(); };
    const float w = 2.8125f;
    const Vec2 want[4][2] = {
        {{-w, 5}, {w, 5}}, {{-w, -5}, {w, -5}}, {{-w, 5}, {-w, -5}}, {{w, 5}, {w, -5}}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(edge(i)->a, want[i][0]);
        EXPECT_EQ(edge(i)->b, want[i][1]);
    }
    // Moving the player shifts the parent, and the edges go along with it. The top wall, 5 above
    // the centre, ends up at -7 + 5 = -2 and runs from 3 - w to 3 + w.
    GlobalToolBox::playerPosition = {3.0f, -7.0f};
    step();
    EXPECT_EQ(walls.position(), (Vec3{3.0f, -7.0f, 0.0f}));
    const auto g = engine::PhysicsWorld::geometry_of(*edge(0));
    EXPECT_EQ(g.a, (Vec2{3.0f - w, -2.0f}));
    EXPECT_EQ(g.b, (Vec2{3.0f + w, -2.0f}));
}

}  // namespace
