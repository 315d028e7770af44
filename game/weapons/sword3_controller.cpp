/*
 * Circles a sword around a target at constant radius, keeping its facing fixed. The radius comes
 * from where the sword stands when on_start runs, so it must be placed and given its target before
 * that.
 */
#include "game/weapons/sword3_controller.h"

#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {
void Sword3Controller::SetTargetPos(engine::Entity& target) {
    targetTransform = target.ref();
    // Stands in for the centre once the target is gone: the sword then circles the last known
    // spot.
    lastCentre = target.position();
}

void Sword3Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    飞行速度 = s.speed * s.evolved_bonus(&TalentData::speedBonus);
    维持时间 = s.lifetime;
    hit = s.hit;
    range = s.size;
}

void Sword3Controller::on_start() {
    trailRenderer = entity().get<engine::TrailRenderer>();
    if (const engine::Entity* c = targetTransform.get()) lastCentre = c->position();
    dir = entity().position() - lastCentre;
    distance = dir.length();
    start(DelayDestory(*this, 维持时间));
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    // Entity scale and trail width are set separately: a range of 2 gives a start width of 0.4,
    // the end width staying as it was.
    if (trailRenderer) trailRenderer->set_widths(range * 0.2f, trailRenderer->end_width());
}

void Sword3Controller::on_step() {
    if (const engine::Entity* c = targetTransform.get()) lastCentre = c->position();
    // Follows the centre first, then turns around it. Rebuilding the offset from the stored
    // distance keeps rounding from changing the radius.
    entity().set_position(lastCentre + dir.normalized() * distance);
    entity().rotate_around(lastCentre.xy(), 飞行速度 * world().step_delta().value);
    // rotate_around also turns the facing, so it is put back after each turn.
    entity().set_up(engine::Vec2{0.0f, -1.0f});
    dir = entity().position() - lastCentre;
}

void Sword3Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
