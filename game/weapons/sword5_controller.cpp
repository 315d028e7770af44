/*
 * Moves a sword along its own facing and reflects that facing when it touches a tagged wall. The
 * facing is the only direction kept, so a bounce shows in the next move. SetData has to run before
 * on_start, which starts the timer with the life it stored.
 */
#include "game/weapons/sword5_controller.h"

#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"

namespace game {
engine::Vec2 wall_normal(std::string_view tag) {
    if (tag == "topwall") return {0.0f, -1.0f};
    if (tag == "bottomwall") return {0.0f, 1.0f};
    if (tag == "leftwall") return {1.0f, 0.0f};
    if (tag == "rightwall") return {-1.0f, 0.0f};
    return {};
}

void Sword5Controller::SetData(const SwordDate& data, int index) {
    const ProjectileStats s = projectile_stats(data, index);
    weapon = s.weapon;
    hit = s.hit;
    duration = s.lifetime;
    飞行速度 = s.speed * s.evolved_bonus(&TalentData::speedBonus);
}

void Sword5Controller::on_start() {
    start(DelayDestory(*this, duration));
}

void Sword5Controller::on_step() {
    const engine::Vec3 p = entity().position();
    entity().set_position(
        engine::Vec3{p.xy() + entity().up() * 飞行速度 * world().step_delta().value, p.z});
}

void Sword5Controller::on_overlap(const engine::Overlap& o) {
    const engine::Vec2 m = wall_normal(o.other.tag());
    if (m.x != 0.0f || m.y != 0.0f) {
        const engine::Vec2 f = entity().up();
        // Mirror reflection: a facing of (0.6, 0.8) at the right wall, m = (-1, 0), has the dot
        // product -0.6 and becomes (-0.6, 0.8).
        entity().set_up(f - m * (2.0f * (f.x * m.x + f.y * m.y)));
    }
    touch_hit(o, hit, weapon);
}

}  // namespace game
