// game/weapons: weapon 3, the gourd swords. A gourd hangs beside the player and releases one
// sword per random on-screen enemy, cooldownYJH apart (evolved: x the talent's intervalBonus);
// with none on screen it waits the raw cooldown and looks again. The gourd is HuluController
// (hulu_controller.h), each sword Sword4Controller (sword4_controller.h), which sounds itself.
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kHuluTemplate = "hulu_template";
inline constexpr std::string_view kSword4Template = "sword_4_template";
// Played by every gourd sword as it leaves, not once per volley.
inline constexpr std::string_view kGourdSwordClip = "sword4_launch";

engine::TemplateRef hulu_template(engine::World& world);
engine::TemplateRef sword_4_template(engine::World& world);
WeaponLaunch LaunchSword_3(PlayerController& player);

}  // namespace game
