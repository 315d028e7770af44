// game/core: what every behaviour of the game may reach besides its own entity: the
// platform services, the run's event sink and the simulator's switches. Registered on the
// World as a System, so behaviours find it through their world, never through a global.
#pragma once

#include "engine/platform/services.h"
#include "engine/scene/world.h"
#include "game/core/run_events.h"

namespace game {

class GameContext final : public engine::System {
public:
    explicit GameContext(engine::Services services) : services_(services) {}

    // The context of the world a behaviour lives in; asserts that one is registered.
    static GameContext& of(const engine::World& world);

    engine::Services& services() { return services_; }
    engine::Preferences& preferences() { return services_.preferences; }
    engine::Log& log() { return services_.log; }

    RunEvents& events() { return *events_; }
    void set_events(RunEvents* e) { events_ = e ? e : &quiet_; }

    // Simulator switch: the player's hit points never fall. Changes nothing else.
    bool invulnerable = false;
    // Simulator switch: the level-up cards show at once, with no flourish before them. A bot
    // that decides every frame would decide again in each of the flourish's paused frames and
    // walk another run. Changes nothing else.
    bool cardsAtOnce = false;
    // Bench switch: no damage numbers, kill bursts, hurt shake, level-up flourish, death beat
    // or enemy hit flashes, so their cost can be timed against the same battle without them.
    bool effectsOff = false;

private:
    engine::Services services_;
    RunEvents quiet_;
    RunEvents* events_ = &quiet_;
};

}  // namespace game
