#include "game/weapons/sword3_controller.h"

#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/orbiting_swords.h"

namespace game {
namespace {
constexpr int kNo = 1;
constexpr int kEvolved = 4;
}  // namespace

void Sword3Controller::SetTargetPos(engine::Entity& target) {
    targetTransform = target.ref();
    lastCentre = target.position();
}

void Sword3Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    const TalentData* slot = talent_slot(kNo);
    const float bonus = index == kEvolved && slot ? slot->speedBonus : 1.0f;
    飞行速度 = standard_speed(data, index, bonus).value_or(0.0f);
    维持时间 = standard_lifetime(data, index).value_or(0.0f);
    hit = projectile_hit(data, index).value_or(0.0f);
    range = standard_size(data, index).value_or(0.0f);
}

void Sword3Controller::on_start() {
    trailRenderer = entity().get<engine::TrailRenderer>();
    if (const engine::Entity* c = targetTransform.get()) lastCentre = c->position();
    dir = entity().position() - lastCentre;
    distance = dir.length();
    start(DelayDestory(维持时间));
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    if (trailRenderer) trailRenderer->set_widths(range * 0.2f, trailRenderer->end_width());
}

void Sword3Controller::on_step() {
    if (const engine::Entity* c = targetTransform.get()) lastCentre = c->position();
    entity().set_position(lastCentre + dir.normalized() * distance);
    entity().rotate_around(lastCentre.xy(), 飞行速度 * world().delta());
    entity().set_up(engine::Vec2{0.0f, -1.0f});
    dir = entity().position() - lastCentre;
}

void Sword3Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

engine::Routine Sword3Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
