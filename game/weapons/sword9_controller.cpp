/*
 * Flies a sword straight along the direction given to Launch and, if it was launched at level 4,
 * replaces it with four copies when its hold timer runs out. SetData saves the rows those copies
 * will need, and the timer routine rebuilds a record from them. SetData has to run before
 * on_start, which passes the hold time to that routine.
 */
#include "game/weapons/sword9_controller.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/weapons/launch_frame.h"
#include "game/weapons/projectile.h"
#include "game/weapons/weapon_08_corner_swords.h"

namespace game {

std::array<engine::Vec2, 4> corner_directions() {
    // Only the width is read from the current screen; the height is taken as 5 units above and
    // below the origin.
    const float w = GlobalToolBox::RightWall_x;
    return {engine::Vec2{w, 5.0f}.normalized(), engine::Vec2{w, -5.0f}.normalized(),
            engine::Vec2{-w, -5.0f}.normalized(), engine::Vec2{-w, 5.0f}.normalized()};
}

void Sword9Controller::Launch(engine::Vec2 方向) {
    entity().set_up(方向);
    飞行方向 = 方向;
}

template <class T>
void Sword9Controller::Row<T>::keep(const std::vector<T>& row) {
    // A row longer than the array is cut to its five entries, and a shorter one keeps its own
    // length, which put() then restores.
    size = std::min(row.size(), values.size());
    std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(size), values.begin());
}

void Sword9Controller::SetData(const SwordDate& data, int index) {
    // A sword born from a split (index -1) takes the evolved level's values.
    const ProjectileStats s = projectile_stats(data, index == -1 ? kEvolvedLevel : index);
    weapon = s.weapon;
    hit = s.hit;
    穿透数量 = s.pierce;
    维持时间 = s.lifetime;
    // Stores the index as passed, not the level used for the stats: a split sword keeps -1, fails
    // the test below and so cannot split again.
    level = index;
    if (level == 4) {
        splitNo = data.No;
        splitHit.keep(data.hit);
        splitPenetrate.keep(data.penetrate);
        splitHoldTime.keep(data.holdTime);
    }
}

// Each sword looks at the screen as it is when it is made, not when the template was.
void Sword9Controller::on_create() {
    dir = corner_directions();
}

void Sword9Controller::on_start() {
    start(DelayDestory(维持时间));
}

void Sword9Controller::on_step() {
    const engine::Vec3 p = entity().position();
    entity().set_position(
        engine::Vec3{p.xy() + 飞行方向 * 飞行速度 * world().step_delta().value, p.z});
}

void Sword9Controller::on_overlap(const engine::Overlap& o) {
    if (pierce_hit(o, hit, weapon, 已穿透数量, 穿透数量)) world().destroy(entity());
}

engine::Routine Sword9Controller::DelayDestory(float t) {
    co_await engine::wait(engine::GameSeconds(t));
    if (level == 4) {
        // The four read the kept rows from one record whose rows keep their room.
        static SwordDate split;
        // Nothing from here to the last SetData suspends, so the routine of another sword on the
        // same thread cannot refill the shared record halfway.
        split.No = splitNo;
        splitHit.put(split.hit);
        splitPenetrate.put(split.penetrate);
        splitHoldTime.put(split.holdTime);
        const engine::TemplateRef t9 = world().find_template(kSword9Template);
        const engine::Vec3 at = entity().position();
        for (const engine::Vec2 d : dir) {
            // A missing template ends the split early, but the old sword is still destroyed below.
            if (!t9) break;
            auto* s = world().instantiate(t9, at).get<Sword9Controller>();
            if (!s) break;
            s->Launch(d);
            s->SetData(split, -1);
        }
    }
    world().destroy(entity());
}

}  // namespace game
