/*
 * Eases the gourd toward its offset from the target, clamping the fraction so it cannot overshoot;
 * without a target it rests.
 */
#include "game/weapons/hulu_controller.h"

#include <algorithm>

#include "engine/scene/entity.h"

namespace game {

void HuluController::on_step() {
    engine::Entity* t = target.get();
    if (!t) return;
    const engine::Vec3 from = entity().position();
    const engine::Vec3 to = t->position() + myPosition;
    entity().set_position(from + (to - from) * std::clamp(speed, 0.0f, 1.0f));
}

}  // namespace game
