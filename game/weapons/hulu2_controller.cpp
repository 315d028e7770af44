/*
 * Steps the gourd toward a fixed offset from its target, scaling speed by the step's length;
 * without a target it stays put.
 */
#include "game/weapons/hulu2_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/projectile.h"

namespace game {

void Hulu2Controller::setPosition(engine::Vec2 pos) {
    myPosition = engine::Vec3{pos, 0.0f};
}

void Hulu2Controller::on_step() {
    const engine::Entity* t = target.get();
    if (!t) return;
    move_toward(entity(), t->position() + myPosition, speed * world().step_delta().value);
}

}  // namespace game
