// apps/vantorel-sim: the autoplay steering of --steer bot. It reads the battle as a player
// sees it (enemies, bullets, gems, walls around the player) and answers one joystick
// deflection per frame, which the sim feeds through the engine's joystick input.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/world.h"

namespace sim {

class Bot {
public:
    explicit Bot(std::uint64_t seed);
    // The joystick for this frame, length at most 1.
    engine::Vec2 steer(const engine::World& world);

private:
    std::uint64_t seed_;
};

}  // namespace sim
