// game/weapons: weapon 6, the falling swords. A sword drops from 3 units above each of up to a
// volley of random on-screen enemies, cooldownYJH apart (also for a pick slain before its
// turn), and strikes on the ground for its hold time; the raw cooldown, also with none on
// screen. The projectile is Sword2Controller (sword2_controller.h), which sounds itself.
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword2Template = "sword_2";
// Each falling sword sounds on its own as it drops (Sword2Controller plays it 0.2 s in):
// a whoosh, then the thud as it lands.
inline constexpr std::string_view kFallingSwordClip = "fall_strike";

engine::TemplateRef sword_2_template(engine::World& world);
WeaponLaunch LaunchSword_6(PlayerController& player);

}  // namespace game
