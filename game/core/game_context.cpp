/*
 * Finds the context among the world's systems; one must be registered before any call.
 */
#include "game/core/game_context.h"

#include <cassert>

namespace game {

GameContext& GameContext::of(const engine::World& world) {
    GameContext* c = world.system<GameContext>();
    assert(c && "register a GameContext on the World before building game screens");
    return *c;
}

}  // namespace game
