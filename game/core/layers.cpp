/*
 * Switches on the six layer pairs whose shapes may meet, naming each pair once. It turns no pair
 * off, so earlier settings of other pairs stay.
 */
#include "game/core/layers.h"

#include "engine/physics/physics_world.h"

namespace game::layers {

void apply_matrix(engine::PhysicsWorld& physics) {
    physics.set_layers_meet(kPlayer, kEnemyContact, true);
    physics.set_layers_meet(kPlayer, kEnemyBullet, true);
    physics.set_layers_meet(kPlayer, kGem, true);
    physics.set_layers_meet(kWeapon, kEnemy, true);
    physics.set_layers_meet(kWeapon, kWall, true);
    physics.set_layers_meet(kLanded, kEnemy, true);
}

}  // namespace game::layers
