// game/weapons: weapon 5, the bouncing swords. A volley of swords in random directions that
// bounce off the walls framing the screen; the next volley a cooldown after this one
// expires. The projectile is Sword5Controller (sword5_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword5Template = "sword_5";
inline constexpr std::string_view kBounceClip = "dragon_launch";

engine::TemplateRef sword_5_template(engine::World& world);
WeaponLaunch LaunchSword_5(PlayerController& player);

}  // namespace game
