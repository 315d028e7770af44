#include "game/screens/game_stack.h"

#include "game/core/layers.h"

namespace game {

GameStack::GameStack(engine::Services services, engine::AudioOutput* audio, std::uint64_t seed)
    : audio_(audio), context_(services), world_(seed) {
    layers::apply_matrix(physics_);
    world_.add_system(context_);
    world_.add_system(physics_);
    world_.add_system(registry_);
    world_.add_system(ui_);
    world_.add_system(audio_);
}

GameStack::~GameStack() = default;

}  // namespace game
