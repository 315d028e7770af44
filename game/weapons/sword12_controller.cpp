#include "game/weapons/sword12_controller.h"

#include <limits>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/layers.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/move_toward.h"
#include "game/weapons/sword_flight.h"

namespace game {

void Sword12Controller::SetTargetPos(engine::Vec2 pos) {
    targetPos = engine::Vec3{pos, 0.0f};
}

void Sword12Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    hit = projectile_hit(data, index).value_or(0.0f);
}

void Sword12Controller::on_step() {
    const bool there = move_toward(entity(), targetPos, 飞行速度 * world().delta());
    if (!there || isLanded) return;
    isLanded = true;
    entity().set_layer(layers::kLanded);
    start(DelayDestory(0.1f));
}

void Sword12Controller::on_overlap(const engine::Overlap& o) {
    pierce_hit(o, hit, weapon, struck, std::numeric_limits<int>::max());
}

engine::Routine Sword12Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
