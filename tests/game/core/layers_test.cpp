/*
 * Applies the game's collision matrix to a bare physics world and checks which pairs of layers may
 * touch, using a table of expected pairs and then a sweep of the out-of-play layer against every
 * layer.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "game/core/layers.h"

namespace {

using namespace game::layers;

TEST(Layers, WhoMeetsWhom) {
    engine::PhysicsWorld physics;
    apply_matrix(physics);
    struct Case {
        int a, b;
        bool meet;
    };
    const Case cases[] = {
        {kPlayer, kEnemyContact, true}, {kPlayer, kEnemyBullet, true}, {kPlayer, kGem, true},
        {kWeapon, kEnemy, true},        {kWeapon, kWall, true},        {kLanded, kEnemy, true},
        {kEnemy, kEnemy, false},        {kPlayer, kEnemy, false},      {kWeapon, kPlayer, false},
        {kLanded, kWall, false},        {kGem, kEnemy, false},         {kWeapon, kWeapon, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " with " << c.b);
        // Asked in both orders, since a matrix filled in on one side only would let the answer
        // depend on which shape comes first.
        EXPECT_EQ(physics.layers_meet(c.a, c.b), c.meet);
        EXPECT_EQ(physics.layers_meet(c.b, c.a), c.meet);
    }
    // Out of play meets nothing at all: a dying enemy or a collected gem is never hit again.
    for (int l = 0; l < engine::kLayerCount; ++l) EXPECT_FALSE(physics.layers_meet(kOutOfPlay, l));
}

}  // namespace
