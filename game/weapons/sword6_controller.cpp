/*
 * Moves a wave along a stored direction while rescaling it from its elapsed time. Launch sets the
 * direction and the rotation separately, so the way the art points does not affect the flight.
 * SetData has to run before on_start, whose timer uses the life it worked out.
 */
#include "game/weapons/sword6_controller.h"

#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {
namespace {

// The blade art lies along local x, so turning it means pointing that axis.
void point_x_along(engine::Entity& e, engine::Vec2 v) {
    e.set_rotation(engine::angle_of(v), e.mirrored());
}
}  // namespace

void Sword6Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    攻击范围 = s.size * s.evolved_bonus(&TalentData::rangeBonus);
    飞行速度 = 8.0f * GlobalToolBox::speedOfSwordBuff;
    duration = s.lifetime * s.bonus(&TalentData::holdTimeBonus);
}

void Sword6Controller::Launch(engine::Vec2 方向, int index) {
    if (index == kEvolvedLevel) {
        飞行方向 = 方向;
        // The art's x axis is kept from pointing right: a heading of (0.8, 0.6) flies as given but
        // is drawn along (-0.8, -0.6).
        point_x_along(entity(), 方向.x > 0.0f ? 方向 * -1.0f : 方向);
        return;
    }
    point_x_along(entity(), engine::Vec2{-1.0f, 0.01f});
    // A heading straight up or down has x = 0 and goes left.
    飞行方向 = 方向.x > 0.0f ? engine::Vec2{1.0f, 0.0f} : engine::Vec2{-1.0f, 0.0f};
}

void Sword6Controller::on_start() {
    trailRenderer = entity().get<engine::TrailRenderer>();
    time = 0.0f;
    start(DelayDestory(*this, duration));
}

void Sword6Controller::on_step() {
    const float dt = world().step_delta().value;
    time += dt;
    const engine::Vec3 p = entity().position();
    entity().set_position(engine::Vec3{p.xy() + 飞行方向 * 飞行速度 * dt, p.z});
    // A zero life would divide by zero; such a wave is gone before it is seen anyway.
    const float s = duration > 0.0f ? time / duration * (攻击范围 - 1.0f) + 1.0f : 1.0f;
    // With an attack range of 3 and a life of 2 s, the scale is 2 after 1 s and reaches 3 at the
    // end.
    entity().set_local_scale(engine::Vec3{s, s, 1.0f});
    if (trailRenderer) trailRenderer->set_widths(s, trailRenderer->end_width());
}

void Sword6Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
