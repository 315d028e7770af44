#include "game/weapons/szjq_controller.h"

#include <limits>

#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/sword_flight.h"

namespace game {

void SZJQController::DestroySzjq() {
    world().destroy(entity());
}

void SZJQController::SetData(const SwordDate& data, int index) {
    weapon = data.No;
    hit = projectile_hit(data, index).value_or(0.0f);
    const TalentData* slot = talent_slot(4);
    攻击范围 = standard_size(data, index, slot ? slot->rangeBonus : 1.0f).value_or(0.0f);
}

// Listeners are not cloned with the template: every copy binds its own.
void SZJQController::on_create() {
    if (auto* a = entity().get<engine::Animator>())
        a->on_clip_end(kSzjqClip, *this, &SZJQController::DestroySzjq);
}

void SZJQController::on_start() {
    entity().set_local_scale(engine::Vec3{攻击范围, 攻击范围, 1.0f});
}

void SZJQController::on_overlap(const engine::Overlap& o) {
    pierce_hit(o, hit, weapon, struck, std::numeric_limits<int>::max());
}

}  // namespace game
