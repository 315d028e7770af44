// game/screens: the engine systems, the game context and the World, wired once, in the order
// the frame needs (physics before the render samples), for the window, the simulator and the
// tests alike. Screens are registered here by name.
#pragma once

#include <cstdint>

#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/services.h"
#include "engine/render/render_registry.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_context.h"

namespace game {

class GameStack {
public:
    GameStack(engine::Services services, engine::AudioOutput* audio, std::uint64_t seed);
    ~GameStack();
    GameStack(const GameStack&) = delete;
    GameStack& operator=(const GameStack&) = delete;

    engine::World& world() { return world_; }
    GameContext& context() { return context_; }
    engine::PhysicsWorld& physics() { return physics_; }
    engine::UiSystem& ui() { return ui_; }
    engine::AudioSystem& audio() { return audio_; }

private:
    // Systems first: the World's entities talk to them until the World is gone.
    engine::PhysicsWorld physics_;
    engine::RenderRegistry registry_;
    engine::UiSystem ui_;
    engine::AudioSystem audio_;
    GameContext context_;
    engine::World world_;
};

// Registers every screen the game has so far.
void register_screens(GameStack& stack);

}  // namespace game
