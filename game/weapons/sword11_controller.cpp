/*
 * Moves a sword in a straight line and destroys it at its pierce limit or when its timer ends,
 * whichever comes first.
 */
#include "game/weapons/sword11_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {

void Sword11Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    穿透数量 = s.pierce;
}

void Sword11Controller::on_start() {
    // A fixed time, not the record's lifetime: at 12 units per second the sword covers at most
    // about 24 units.
    start(DelayDestory(*this, 2.0f));
}

void Sword11Controller::on_step() {
    const engine::Vec3 p = entity().position();
    entity().set_position(
        engine::Vec3{p.xy() + 飞行方向 * 飞行速度 * world().step_delta().value, p.z});
}

void Sword11Controller::on_overlap(const engine::Overlap& o) {
    if (pierce_hit(o, hit, weapon, 已穿透数量, 穿透数量)) world().destroy(entity());
}

}  // namespace game
