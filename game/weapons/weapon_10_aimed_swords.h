// game/weapons: weapon 10, the aimed swords. One sword per turn at the nearest enemy within 5
// units, cooldownYJH apart, then the standard cooldown; evolved, an endless spiral of 18
// headings 20 degrees apart, one sword every cooldownYJH x the talent's intervalBonus, with no
// cooldown. The projectile is Sword11Controller (sword11_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword11Template = "sword_11";
inline constexpr std::string_view kAimedClip = "chase_launch";

engine::TemplateRef sword_11_template(engine::World& world);
WeaponLaunch LaunchSword_10(PlayerController& player);

}  // namespace game
