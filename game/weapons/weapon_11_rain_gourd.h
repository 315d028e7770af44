// game/weapons: weapon 11, the rain gourd. A gourd 4.5 units above the player rains swords on
// random points below it; evolved, two gourds beside its place rain on for good. The gourd is
// Hulu2Controller (hulu2_controller.h), each sword Sword12Controller (sword12_controller.h).
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kHulu2Template = "hulu_template_2";
inline constexpr std::string_view kSword12Template = "sword_12";
inline constexpr std::string_view kRainClip = "rain_launch";
inline constexpr float kBelowGourd =
    4.5f;  // the gourd's height above the player, and the rain's fall

engine::TemplateRef hulu_template_2(engine::World& world);
engine::TemplateRef sword_12_template(engine::World& world);

// A gourd `shift` above the player rains num[L] swords (cooldownYJH apart, the talent's and
// buffs' extra projectiles not counted) on random points within range[L] x rangeBonus of the
// point 4.5 below it, standing still meanwhile; raw cooldown. Evolved, it starts two
// LaunchSword_11_2 gourds at (+-1, 4.5) on the player and ends, taking its gourd away.
WeaponLaunch LaunchSword_11(PlayerController& player, engine::Vec2 shift);
// One of the evolved pair: the same volleys of ceil(numBonusPer x num[L]) swords, for good.
WeaponLaunch LaunchSword_11_2(PlayerController& player, engine::Vec2 shift);

}  // namespace game
