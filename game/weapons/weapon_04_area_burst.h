// game/weapons: weapon 4, the area burst. A burst on the player each cooldown; evolved, a
// second one turned 45 degrees 0.1 s later, where the player is then, and the pause takes the
// talent's cooldownBonus. The projectile is SZJQController (szjq_controller.h), whose
// one-shot animation is its life.
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSzjqTemplate = "szjq";
inline constexpr std::string_view kBurstClip = "burst_strike";
// How long one area burst lasts (and strikes): the length of its one-shot clip.
inline constexpr float kSzjqBurstSeconds = 0.6f;

engine::TemplateRef szjq_template(engine::World& world);
WeaponLaunch LaunchSword_4(PlayerController& player);

}  // namespace game
