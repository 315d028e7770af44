// game/weapons: weapon 7, the spinning blades. A volley of blades at random points of the
// screen; evolved, a second blade at each point 0.36 s after the first. The pause is the raw
// cooldown plus the raw hold time. The projectile is Sword8Controller (sword8_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword8Template = "sword_8";
inline constexpr std::string_view kBladeClip = "whirl_strike";

engine::TemplateRef sword_8_template(engine::World& world);
WeaponLaunch LaunchSword_7(PlayerController& player);

}  // namespace game
