// game/core: what happened in a run, for the simulator's event log and the balance tools.
// Behaviours report through GameContext::events(); the default does nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace game {

// How a run ended, by stage (GlobalToolBox::gameMode).
struct GameOverReport {
    int mode = 0;
    int reward = 0;                // spirit energy paid (night stage)
    std::int64_t boss_damage = 0;  // the boss's damage total (boss stage)
    int endless_minutes = 0;       // whole minutes survived (endless stage)
};

class RunEvents {
public:
    virtual ~RunEvents() = default;
    virtual void spawn(std::string_view /*kind*/, engine::Vec2 /*at*/, float /*hp*/, float /*speed*/) {}
    virtual void kill(std::string_view /*kind*/) {}
    virtual void despawn(std::string_view /*kind*/) {}  // removed for leaving the range
    virtual void gem() {}
    virtual void levelup(int /*level*/) {}
    virtual void hurt(float /*h*/, float /*hp_after*/) {}
    virtual void clock(std::string_view /*text*/) {}
    virtual void gameover(const GameOverReport& /*run*/) {}
    // A weapon (item number 0-11) hit an enemy or the boss (`target` its kind) for `damage`.
    virtual void hit(int /*weapon*/, float /*damage*/, std::string_view /*target*/) {}
};

}  // namespace game
