// game/weapons: the launch rules of the swords without a pierce limit - the orbit sword (1),
// the widening wave (2), the bouncing swords (5) and the spiral ring (9). Each rule is the
// weapon's own part of the shared launch frame (LaunchLoop); its projectiles come from the
// templates of game/weapons/orbit_templates.h, made on the player's World at the first launch.
// Dependencies: launch_frame (frame, stats), sword_flight (hit rule), the four behaviours.
// Limitations: main thread only; a rule holds its player by reference and must run on it.
#pragma once

#include "game/weapons/launch_frame.h"

namespace engine {
struct Overlap;
}

namespace game {

class PlayerController;

// The hit rule without a limit: an "enemy" or "EnemyBoss" touched takes `hit`, every time,
// tallied under item number `weapon`.
void touch_hit(const engine::Overlap& o, float hit, int weapon);

// Seconds between two orbit swords: the ring turns 360 / n degrees in that time, so n swords
// made at the top one interval apart end up evenly spaced. nullopt without level L or for a
// ring that does not turn.
std::optional<float> orbit_interval(const LaunchCycle& c);

// Orbit swords made one at a time at the top of a ring of radius 2; the next ring a cooldown
// after the last sword expires.
WeaponLaunch LaunchSword_1(PlayerController& player);
// One widening wave per cooldown, aimed by lookDirection.
WeaponLaunch LaunchSword_2(PlayerController& player);
// Swords in random directions, bouncing off the walls; the next volley a cooldown after
// this one expires.
WeaponLaunch LaunchSword_5(PlayerController& player);
// A ring of swords one unit around the player, the first above it and then clockwise.
WeaponLaunch LaunchSword_9(PlayerController& player);

// Plugs the four rules into player.weaponLaunch at their weapon numbers.
void plug_orbiting_swords(PlayerController& player);

}  // namespace game
