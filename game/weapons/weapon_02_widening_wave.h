// game/weapons: weapon 2, the widening wave. One blade per cooldown leaves the player
// sideways (left or right after the steering direction; evolved, along it) and grows as it
// flies. The projectile is Sword6Controller (sword6_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword6Template = "sword_6";
inline constexpr std::string_view kWaveClip = "wave_launch";

engine::TemplateRef sword_6_template(engine::World& world);
WeaponLaunch LaunchSword_2(PlayerController& player);

}  // namespace game
