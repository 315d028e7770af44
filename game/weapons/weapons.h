// game/weapons: the twelve weapons the player fires without being asked.
//
// Purpose: each weapon is a launch rule run in the shared launch frame (launch_frame.h) plus
// one or two projectile behaviours and the templates they are made from. Weapon N's rule,
// template builders and volley sound live in weapon_NN_<name>.h; its projectile classes keep
// the game's own names (weapon 6's is Sword2Controller): docs/weapons.md maps every number to
// its pieces and to the record fields it reads.
// Dependencies: engine scene/physics/render/audio; game/core (run state, layers, talents),
// game/content (records), game/player (the player who fires), game/enemies (what is hit).
// Limitations: main thread only; a rule holds its player by reference and must run on it.
#pragma once

#include <string_view>

#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr int kWeaponKinds = 12;

// Makes (or finds) every weapon template on the player's World, sets the player's template
// fields, and plugs the twelve launch rules into player.weaponLaunch.
void arm_player(PlayerController& player);

// Weapon No's launch rule on `player` (LaunchSword_N); an empty rule for any other No.
WeaponLaunch weapon_rule(PlayerController& player, int No);

// The clip of weapon No's volleys. Empty for the gourd swords (3) and the falling swords (6),
// whose every projectile sounds on its own, and for any other No.
std::string_view volley_clip(int No);

}  // namespace game
