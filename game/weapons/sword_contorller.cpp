#include "game/weapons/sword_contorller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/sword_flight.h"

namespace game {

void SwordContorller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    // A level the record lacks leaves the sword harmless and short-lived, never undefined.
    穿透数量 = pierce_limit(data, index).value_or(0);
    hit = projectile_hit(data, index).value_or(0.0f);
    const TalentData* slot = talent_slot(0);
    const float bonus = index == 4 && slot ? slot->holdTimeBonus : 1.0f;
    维持时间 = standard_lifetime(data, index, bonus).value_or(0.0f);
    飞行速度 = 12.0f * GlobalToolBox::speedOfSwordBuff;
}

void SwordContorller::on_create() {
    isArrived = false;
}

void SwordContorller::on_start() {
    start(DelayDestory(维持时间));
}

void SwordContorller::on_step() {
    engine::Entity& e = entity();
    if (!isArrived) {
        direction = (targetPos - engine::Vec3{e.position().xy(), targetPos.z}).normalized();
        steer_toward(e, targetPos, 0.5f);
    }
    const bool near = fly_on(e, targetPos, 飞行速度, world().delta());
    if (near && !isArrived) isArrived = true;
}

void SwordContorller::on_overlap(const engine::Overlap& o) {
    if (pierce_hit(o, hit, weapon, 已穿透数量, 穿透数量)) world().destroy(entity());
}

engine::Routine SwordContorller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
