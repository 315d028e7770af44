#include "game/weapons/sword2_controller.h"

#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/layers.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/move_toward.h"
#include "game/weapons/sword_flight.h"

namespace game {

void Sword2Controller::SetTargetPos(const engine::Entity& transform) {
    targetPos = transform.position();
}

void Sword2Controller::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    hit = projectile_hit(data, index).value_or(0.0f);
    holdTime = standard_lifetime(data, index).value_or(0.0f);
    const TalentData* slot = talent_slot(6);
    const float bonus = index == 4 && slot ? slot->rangeBonus : 1.0f;
    range = standard_size(data, index, bonus).value_or(0.0f);
}

void Sword2Controller::on_create() {
    飞行速度 = 0.0f;
    start(DelayStart(0.2f));
}

void Sword2Controller::on_start() {
    if (auto* a = entity().get<engine::AudioSource>()) a->play_delayed(0.2f);
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    animator = entity().get<engine::Animator>();
}

void Sword2Controller::on_step() {
    const bool there = move_toward(entity(), targetPos, 飞行速度 * world().delta());
    if (!there || isLanded) return;
    isLanded = true;
    if (animator) animator->set_bool("isFloor", true);
    entity().set_layer(layers::kLanded);
    start(DelayDestory(holdTime));
}

void Sword2Controller::on_overlap(const engine::Overlap& o) {
    pierce_hit(o, hit, weapon, struck, std::numeric_limits<int>::max());
}

engine::Routine Sword2Controller::DelayStart(float t) {
    co_await engine::wait(t);
    飞行速度 = 15.0f;
}

engine::Routine Sword2Controller::DelayDestory(float t) {
    co_await engine::wait(t);
    world().destroy(entity());
}

}  // namespace game
