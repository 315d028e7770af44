// game/weapons: weapon 0, the fan sword. A fan of swords leaves the player around its steering
// direction, all aimed at the point 4 units ahead; the standard cooldown. The projectile is
// SwordContorller (sword_contorller.h). docs/weapons.md has every weapon's pieces.
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword0Template = "sword_0";
inline constexpr std::string_view kFanClip = "fan_launch";

// Heading of sword `i` of a fan of `n`, in degrees counterclockwise from lookDirection:
// 35 degrees apart, symmetric, from the most clockwise one.
float fan_angle(int n, int i);

engine::TemplateRef sword_0_template(engine::World& world);
WeaponLaunch LaunchSword_0(PlayerController& player);

}  // namespace game
