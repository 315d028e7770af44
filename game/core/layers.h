// game/core: the collision layers and which of them meet. Every shape of the game sits on
// one of these; pairs not listed never test each other (enemies never test enemies).
#pragma once

namespace engine {
class PhysicsWorld;
}

namespace game::layers {

constexpr int kDefault = 0;
constexpr int kPlayer = 3;        // the player's box: hits and pickups
constexpr int kEnemy = 6;         // enemy bodies, struck by weapons
constexpr int kEnemyContact = 7;  // enemy contact-damage shapes
constexpr int kWeapon = 8;        // flying swords and other projectiles
// Landed falling swords and rain swords. They still meet enemies: a landed sword keeps
// striking whatever walks into it for its hold time, which is what the duration upgrades of
// those weapons (and their card texts) promise; without it the hold time would only show.
constexpr int kLanded = 9;
constexpr int kEnemyBullet = 10;
constexpr int kOutOfPlay = 11;    // dying enemies, collected gems: meets nothing
constexpr int kGem = 12;
constexpr int kWall = 13;         // the screen frame that bouncing weapons reflect off

// player - enemy contact, enemy bullet, gem; weapon - enemy, wall; landed - enemy.
void apply_matrix(engine::PhysicsWorld& physics);

}  // namespace game::layers
