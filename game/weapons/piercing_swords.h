// game/weapons: the launch rules of the piercing swords - the fan sword (0), the gourd
// swords (3), the corner swords (8) and the aimed swords (10). Each rule is the weapon's own
// part of the shared launch frame (LaunchLoop); its projectiles come from the templates of
// game/weapons/weapon_templates.h, made on the player's World at the first launch.
// Dependencies: launch_frame (frame, stats, targets), the projectile behaviours, GlobalToolBox.
// Limitations: main thread only; a rule holds its player by reference and must run on it.
#pragma once

#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

// Heading of sword `i` of a fan of `n`, in degrees counterclockwise from lookDirection:
// 35 degrees apart, symmetric, from the most clockwise one.
float fan_angle(int n, int i);

// Fan around lookDirection, all aimed at the point 4 units ahead; standard cooldown.
WeaponLaunch LaunchSword_0(PlayerController& player);
// A gourd beside the player releases one sword per random on-screen enemy, cooldownYJH
// apart; with none on screen, waits the raw cooldown and tries again.
WeaponLaunch LaunchSword_3(PlayerController& player);
// Volleys of four toward the screen corners, cooldownYJH apart; evolved, one volley or,
// with the talent's probability, two.
WeaponLaunch LaunchSword_8(PlayerController& player);
// One sword per turn at the nearest enemy within 5 units, cooldownYJH apart; evolved, an
// endless spiral of 18 headings 20 degrees apart with no cooldown.
WeaponLaunch LaunchSword_10(PlayerController& player);

// Plugs the four rules into player.weaponLaunch at their weapon numbers.
void plug_piercing_swords(PlayerController& player);

}  // namespace game
