// game/weapons: the launch rules of the area strikes - the area burst (4), the falling
// swords (6), the spinning blades (7) and the rain gourd (11). Each rule is the weapon's own
// part of the shared launch frame (LaunchLoop); its projectiles come from the templates of
// game/weapons/area_templates.h, made on the player's World at the first launch.
// Dependencies: launch_frame (frame, stats, targets), the projectile behaviours, GlobalToolBox.
// Limitations: main thread only; a rule holds its player by reference and must run on it.
#pragma once

#include "engine/core/math.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

// A burst on the player; evolved, a second one turned 45 degrees 0.1 s later, where the
// player is then, and the pause takes the talent's cooldownBonus.
WeaponLaunch LaunchSword_4(PlayerController& player);
// One falling sword above each of up to a volley of random on-screen enemies, cooldownYJH
// apart (also for a pick slain before its turn); the raw cooldown, also with none on screen.
WeaponLaunch LaunchSword_6(PlayerController& player);
// A volley of blades at random points of the screen; evolved, a second blade at each point
// 0.36 s after the first. The pause is the raw cooldown plus the raw hold time.
WeaponLaunch LaunchSword_7(PlayerController& player);

// A gourd `shift` above the player rains num[L] swords (cooldownYJH apart, the talent's and
// buffs' extra projectiles not counted) on random points within range[L] x rangeBonus of the
// point 4.5 below it, standing still meanwhile; raw cooldown. Evolved, it starts two
// LaunchSword_11_2 gourds at (+-1, 4.5) on the player and ends, taking its gourd away.
WeaponLaunch LaunchSword_11(PlayerController& player, engine::Vec2 shift);
// One of the evolved pair: the same volleys of ceil(numBonusPer x num[L]) swords, for good.
WeaponLaunch LaunchSword_11_2(PlayerController& player, engine::Vec2 shift);

// Plugs the rules into player.weaponLaunch at their weapon numbers.
void plug_area_strikes(PlayerController& player);

}  // namespace game
