/*
 * Builds the systems, sets the physics layer matrix before the World gets them, adds them in frame
 * order and applies the saved text size last, once the World has its systems.
 */
#include "game/screens/game_stack.h"

#include "game/core/layers.h"
#include "game/frontend/setting_pannel_controller.h"

namespace game {

GameStack::GameStack(engine::Services services, engine::AudioOutput* audio, std::uint64_t seed)
    : audio_(audio), context_(services), world_(seed) {
    layers::apply_matrix(physics_);
    world_.add_system(context_);
    world_.add_system(physics_);
    world_.add_system(registry_);
    world_.add_system(ui_);
    world_.add_system(audio_);
    apply_saved_text_size(world_);
}

GameStack::~GameStack() = default;

}  // namespace game
