/*
 * Steps an entity toward a point in the plane, snapping onto it when within reach, so the division
 * by d never meets zero.
 */
#include "game/weapons/move_toward.h"

#include "engine/scene/entity.h"

namespace game {

bool move_toward(engine::Entity& e, engine::Vec3 target, float reach) {
    const engine::Vec3 p = e.position();
    const engine::Vec2 to = target.xy() - p.xy();
    const float d = to.length();
    if (d <= reach) {
        e.set_position(engine::Vec3{target.xy(), p.z});
        return true;
    }
    if (reach > 0.0f) e.set_position(engine::Vec3{p.xy() + to * (reach / d), p.z});
    return false;
}

}  // namespace game
