// game/weapons: weapon 1, the orbit sword. Swords are made one at a time at the top of a ring
// of radius 2 around the player, one interval apart, so that the turning ring spaces them
// evenly; the next ring starts a cooldown after the last sword expires. The projectile is
// Sword3Controller (sword3_controller.h).
#pragma once

#include <string_view>

#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"

namespace game {

class PlayerController;

inline constexpr std::string_view kSword3Template = "sword_3";
inline constexpr std::string_view kOrbitClip = "orbit_launch";

// Seconds between two orbit swords: the ring turns 360 / n degrees in that time. A ring that
// does not turn (speed 0) or has no swords gets 0: the cycle still ends in its pause and the
// next one reads the weapon level again.
float orbit_interval(const LaunchCycle& c);

engine::TemplateRef sword_3_template(engine::World& world);
WeaponLaunch LaunchSword_1(PlayerController& player);

}  // namespace game
