/*
 * Flies a sword toward a target point, turning it a little each step until it is near, then
 * holding its heading. Overlaps deal the damage and count toward the pierce limit. SetTargetPos
 * and SetData have to run before the first step and on_start, which use the point and the hold
 * time.
 */
#include "game/weapons/sword_contorller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void SwordContorller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    穿透数量 = s.pierce;
    hit = s.hit;
    维持时间 = s.lifetime * s.evolved_bonus(&TalentData::holdTimeBonus);
    飞行速度 = 12.0f * GlobalToolBox::speedOfSwordBuff;
}

void SwordContorller::on_create() {
    isArrived = false;
}

void SwordContorller::on_start() {
    start(DelayDestory(*this, 维持时间));
}

void SwordContorller::on_step() {
    engine::Entity& e = entity();
    if (!isArrived) {
        direction = (targetPos - engine::Vec3{e.position().xy(), targetPos.z}).normalized();
        // With a reach of 0.5, one step closes an eighth of the angle at 4 units and half of it at
        // 1 unit.
        steer_toward(e, targetPos, 0.5f);
    }
    const bool near = fly_on(e, targetPos, 飞行速度, world().step_delta().value);
    // The flag is not cleared again in flight, so a sword that has passed the point does not turn
    // back to it.
    if (near && !isArrived) isArrived = true;
}

void SwordContorller::on_overlap(const engine::Overlap& o) {
    if (pierce_hit(o, hit, weapon, 已穿透数量, 穿透数量)) world().destroy(entity());
}

}  // namespace game
