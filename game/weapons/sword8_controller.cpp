/*
 * Turns a blade on the spot and damages what overlaps it; SetData has to run before on_start,
 * which applies the size and the hold time once.
 */
#include "game/weapons/sword8_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void Sword8Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    holdTime = s.lifetime;
    range = s.size * s.evolved_bonus(&TalentData::rangeBonus);
}

void Sword8Controller::on_start() {
    entity().set_local_scale(engine::Vec3{range, range, 1.0f});
    start(DelayDestory(*this, holdTime));
}

void Sword8Controller::on_step() {
    // The angle is per step and not scaled by the step's length, so a full turn takes 36 steps at
    // any step rate.
    entity().rotate(angle);
}

void Sword8Controller::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
