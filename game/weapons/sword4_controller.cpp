/*
 * Flies a sword toward a point copied at launch and hurts what it meets on the way. Until it
 * arrives, each step first turns the facing and then moves along it; afterwards it goes straight
 * on. The timer or the pierce limit, whichever comes first, destroys it.
 */
#include "game/weapons/sword4_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void Sword4Controller::SetTargetPos(const engine::Entity& t) {
    targetPos = t.position();
}

void Sword4Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    穿透数量 = s.pierce;
    level = index;
    hit = s.hit;
}

void Sword4Controller::on_create() {
    audioSource = entity().get<engine::AudioSource>();
    isArrived = false;
    // This life is a constant and needs nothing from SetData, so the timer can start at creation.
    start(DelayDestory(*this, 0.8f));
}

void Sword4Controller::on_start() {
    if (!audioSource) return;
    audioSource->play();
    if (level == 4) audioSource->set_volume(0.25f);
}

void Sword4Controller::on_step() {
    engine::Entity& e = entity();
    if (!isArrived) {
        direction = (targetPos - engine::Vec3{e.position().xy(), targetPos.z}).normalized();
        // With a reach of 1, a sword 4 units away closes a quarter of the remaining angle in one
        // step.
        steer_toward(e, targetPos, 1.0f);
    }
    const bool near = fly_on(e, targetPos, 飞行速度, world().step_delta().value);
    if (near && !isArrived) isArrived = true;
}

void Sword4Controller::on_overlap(const engine::Overlap& o) {
    if (pierce_hit(o, hit, weapon, 已穿透数量, 穿透数量)) world().destroy(entity());
}

}  // namespace game
