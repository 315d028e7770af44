#include "game/weapons/sword10_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/orbiting_swords.h"

namespace game {
namespace {
constexpr int kNo = 9;
constexpr int kEvolved = 4;
constexpr float kDrift = 0.02f;  // per physics step, not per second
}  // namespace

void Sword10Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    const TalentData* slot = talent_slot(kNo);
    const float bonus = index == kEvolved && slot ? slot->speedBonus : 1.0f;
    飞行速度 = standard_speed(data, index, bonus).value_or(0.0f);
    维持时间 = standard_lifetime(data, index).value_or(0.0f);
    hit = projectile_hit(data, index).value_or(0.0f);
}

void Sword10Controller::on_start() {
    start(DelayDestory(维持时间));
}

void Sword10Controller::on_step() {
    entity().rotate_around(targetPosition.xy(), 飞行速度 * world().delta());
    const engine::Vec3 p = entity().position();
    const engine::Vec2 out = (p.xy() - targetPosition.xy()).normalized();
    entity().set_position(engine::Vec3{p.xy() + out * kDrift, p.z});
}

void Sword10Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

engine::Routine Sword10Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
