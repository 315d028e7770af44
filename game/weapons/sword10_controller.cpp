/*
 * Swings a sword around a fixed centre while pushing it outward, which draws a widening spiral.
 * The centre and SetData must be set before on_start, which hands the hold time to the timer.
 */
#include "game/weapons/sword10_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {
namespace {
constexpr float kDrift = 0.02f;  // per physics step, not per second
}  // namespace

void Sword10Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    飞行速度 = s.speed * s.evolved_bonus(&TalentData::speedBonus);
    维持时间 = s.lifetime;
    hit = s.hit;
}

void Sword10Controller::on_start() {
    start(DelayDestory(*this, 维持时间));
}

void Sword10Controller::on_step() {
    // Turning comes first, so the push follows the new radius: a sword at radius 1 is at 1.02
    // after one step and at 2 after 50.
    entity().rotate_around(targetPosition.xy(), 飞行速度 * world().step_delta().value);
    const engine::Vec3 p = entity().position();
    const engine::Vec2 out = (p.xy() - targetPosition.xy()).normalized();
    entity().set_position(engine::Vec3{p.xy() + out * kDrift, p.z});
}

void Sword10Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
