/*
 * Holds a burst in place, damages what overlaps it and destroys it when its clip ends. The end
 * callback is bound at creation, while the scale waits for on_start, so SetData has to run before
 * on_start.
 */
#include "game/weapons/szjq_controller.h"

#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void SZJQController::DestroySzjq() {
    world().destroy(entity());
}

void SZJQController::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    // Takes the range bonus through bonus(), unlike the wave and the spinning blade, which use
    // evolved_bonus().
    攻击范围 = s.size * s.bonus(&TalentData::rangeBonus);
}

// Listeners are not cloned with the template: every copy binds its own.
void SZJQController::on_create() {
    if (auto* a = entity().get<engine::Animator>())
        a->on_clip_end(kSzjqClip, *this, &SZJQController::DestroySzjq);
}

void SZJQController::on_start() {
    // Applied once: a later SetData would change the stored range but not the visible scale.
    entity().set_local_scale(engine::Vec3{攻击范围, 攻击范围, 1.0f});
}

void SZJQController::on_overlap(const engine::Overlap& o) {
    touch_hit(o, hit, weapon);
}

}  // namespace game
