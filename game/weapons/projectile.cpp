/*
 * Does the work the sword controllers have in common: reads a level's stats, applies and records
 * hits, ends a life after a delay and moves an entity by one step. Controllers take their stats in
 * SetData, then call a movement function from on_step and a hit rule from on_overlap. Nothing is
 * stored here; the pierce count belongs to the caller.
 */
#include "game/weapons/projectile.h"

#include <algorithm>

#include <limits>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/enemies/enemy_controller_base.h"
#include "game/weapons/launch_frame.h"

namespace game {

namespace {

// Without a GlobalToolBox the run's tally is skipped but the event still goes out. Called before
// GetHurt, so the name is read while the target is untouched by the hit.
void tally(const engine::Entity& target, float hit, int weapon) {
    if (GlobalToolBox* box = GlobalToolBox::globalToolBox) box->stats.add_damage(weapon, hit);
    GameContext::of(target.world()).events().hit(weapon, hit, target.name());
}

}  // namespace

ProjectileStats projectile_stats(const SwordDate& r, int L) {
    ProjectileStats s;
    s.weapon = r.No;
    s.evolved = L == kEvolvedLevel;
    s.slot = talent_slot(r.No);
    s.hit = projectile_hit(r, L).value_or(0.0f);
    s.pierce = pierce_limit(r, L).value_or(0);
    s.lifetime = standard_lifetime(r, L).value_or(0.0f);
    s.size = standard_size(r, L).value_or(0.0f);
    s.speed = standard_speed(r, L).value_or(0.0f);
    return s;
}

bool pierce_hit(const engine::Overlap& o, float hit, int weapon, int& 已穿透数量, int 穿透数量) {
    if (o.other.tag() == "enemy") {
        if (auto* e = o.other.get<EnemyControllerBase>()) {
            tally(o.other, hit, weapon);
            e->GetHurt(hit);
        }
        // Counts by tag alone: a tagged entity without the controller takes no damage but still
        // uses up one pierce.
        ++已穿透数量;
    } else if (o.other.tag() == "EnemyBoss") {
        if (auto* b = o.other.get<BossEnemyController>()) {
            tally(o.other, hit, weapon);
            b->GetHurt(hit);
        }
        ++已穿透数量;
    }
    // With a limit of 3 the first two enemies return false and the third returns true.
    return 已穿透数量 >= 穿透数量;
}

void touch_hit(const engine::Overlap& o, float hit, int weapon) {
    // A fresh count per call against the largest int never reaches the limit, so the result can be
    // dropped.
    int touched = 0;
    pierce_hit(o, hit, weapon, touched, std::numeric_limits<int>::max());
}

engine::Routine DelayDestory(engine::Behaviour& self, float t) {
    co_await engine::wait(engine::GameSeconds(t));
    self.world().destroy(self.entity());
}

void steer_toward(engine::Entity& sword, engine::Vec3 target, float reach) {
    const engine::Vec2 to = target.xy() - sword.position().xy();
    const float d = to.length();
    // On the point itself there is no direction to turn to.
    if (d <= 0.0f) return;
    // A reach of 1 at distance 4 turns the sword by a quarter of the angle; at or inside the reach
    // it turns fully.
    const float fraction = std::clamp(reach / d, 0.0f, 1.0f);
    const float from = engine::angle_of(sword.up());
    // Brought into (-180, 180] to turn the short way: from 170 to -170 degrees the raw -340
    // becomes 20.
    float turn = engine::angle_of(to) - from;
    while (turn > 180.0f) turn -= 360.0f;
    while (turn <= -180.0f) turn += 360.0f;
    sword.set_up(engine::rotate(engine::Vec2{1.0f, 0.0f}, from + turn * fraction));
}

bool fly_on(engine::Entity& sword, engine::Vec3 target, float speed, float dt) {
    const engine::Vec3 p = sword.position();
    const engine::Vec2 next = p.xy() + sword.up() * speed * dt;
    sword.set_position(engine::Vec3{next, p.z});
    return engine::distance(next, target.xy()) < 0.5f;
}

bool move_toward(engine::Entity& e, engine::Vec3 target, float reach) {
    const engine::Vec3 p = e.position();
    const engine::Vec2 to = target.xy() - p.xy();
    const float d = to.length();
    // Snapping here prevents overshoot and also takes d = 0, so the division below has a positive
    // d.
    if (d <= reach) {
        e.set_position(engine::Vec3{target.xy(), p.z});
        return true;
    }
    // A reach of 0 leaves the entity where it is, which Sword2Controller uses to hang.
    if (reach > 0.0f) e.set_position(engine::Vec3{p.xy() + to * (reach / d), p.z});
    return false;
}

}  // namespace game
