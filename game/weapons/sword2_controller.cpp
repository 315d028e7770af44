/*
 * Holds a sword still, drops it on a stored point and lets it rest there before it is destroyed.
 * Speed 0 marks the hang, DelayStart ends it, and the first step that reaches the point starts the
 * hold timer.
 */
#include "game/weapons/sword2_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/layers.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void Sword2Controller::SetTargetPos(const engine::Entity& transform) {
    // Copies the position, so the sword does not follow an enemy that walks on.
    targetPos = transform.position();
}

void Sword2Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    holdTime = s.lifetime;
    range = s.size * s.evolved_bonus(&TalentData::rangeBonus);
}

void Sword2Controller::on_create() {
    // Replaces the initial 15 so that on_step has a reach of 0 until DelayStart restores it.
    飞行速度 = 0.0f;
    start(DelayStart(0.2f));
}

void Sword2Controller::on_start() {
    // The same 0.2 s as DelayStart, to sound as the drop begins; change both together.
    if (auto* a = entity().get<engine::AudioSource>()) a->play_delayed(0.2f);
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    animator = entity().get<engine::Animator>();
}

void Sword2Controller::on_step() {
    const bool there = move_toward(entity(), targetPos, 飞行速度 * world().step_delta().value);
    if (!there || isLanded) return;
    isLanded = true;
    if (animator) animator->set_bool("isFloor", true);
    entity().set_layer(layers::kLanded);
    start(DelayDestory(*this, holdTime));
}

void Sword2Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

engine::Routine Sword2Controller::DelayStart(float t) {
    co_await engine::wait(engine::GameSeconds(t));
    飞行速度 = 15.0f;
}

}  // namespace game
