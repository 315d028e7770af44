// game/weapons: the plain step toward a point that the area strikes share (the falling and
// rain swords and the rain gourd): straight, in the plane, never past the point.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Entity;
}

namespace game {

// Moves `e` in the plane toward `target` by at most `reach`, keeping its own z; true when it
// then stands on the point.
bool move_toward(engine::Entity& e, engine::Vec3 target, float reach);

}  // namespace game
