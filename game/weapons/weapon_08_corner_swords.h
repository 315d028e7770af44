// game/weapons: weapon 8, the corner swords. Volleys of four swords toward the four corners
// of the screen, cooldownYJH apart; evolved, one volley a cycle (two with the talent's
// probability), each sword splitting into four at the end of its life. The projectile is
// Sword9Controller (sword9_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword9Template = "sword_9";
inline constexpr std::string_view kCornerClip = "corner_launch";

engine::TemplateRef sword_9_template(engine::World& world);
WeaponLaunch LaunchSword_8(PlayerController& player);

}  // namespace game
