/*
 * Moves a sword to a fixed point and, on arrival, changes its layer and starts the timer that
 * destroys it.
 */
#include "game/weapons/sword12_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/layers.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void Sword12Controller::SetTargetPos(engine::Vec2 pos) {
    // The z of 0 does not reach the sword: move_toward uses only x and y.
    targetPos = engine::Vec3{pos, 0.0f};
}

void Sword12Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
}

void Sword12Controller::on_step() {
    const bool there = move_toward(entity(), targetPos, 飞行速度 * world().step_delta().value);
    // move_toward stays true on the point, so isLanded keeps later steps from starting more
    // timers.
    if (!there || isLanded) return;
    isLanded = true;
    entity().set_layer(layers::kLanded);
    start(DelayDestory(*this, 0.1f));
}

void Sword12Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
