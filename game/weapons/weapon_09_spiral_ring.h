// game/weapons: weapon 9, the spiral ring. A ring of swords one unit around the player, the
// first above it and then clockwise, spinning about where the player stood and widening; the
// standard cooldown. The projectile is Sword10Controller (sword10_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword10Template = "sword_10";
inline constexpr std::string_view kRingClip = "ring_launch";

engine::TemplateRef sword_10_template(engine::World& world);
WeaponLaunch LaunchSword_9(PlayerController& player);

}  // namespace game
