/*
 * Does the per-step and per-hit work of the flying swords, keeping all state in the caller's
 * entity and pierce counter. A caller steers first and moves second, because the move follows the
 * facing. The returned flags tell it when to stop steering or to destroy the sword.
 */
#include "game/weapons/sword_flight.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/enemy_controller_base.h"

namespace game {

namespace {

void tally(const engine::Entity& target, float hit, int weapon) {
    // Without a toolbox the damage total is skipped, while the hit event below is still sent.
    if (GlobalToolBox* box = GlobalToolBox::globalToolBox) box->stats.add_damage(weapon, hit);
    GameContext::of(target.world()).events().hit(weapon, hit, target.name());
}

}  // namespace

bool pierce_hit(const engine::Overlap& o, float hit, int weapon, int& 已穿透数量, int 穿透数量) {
    if (o.other.tag() == "enemy") {
        if (auto* e = o.other.get<EnemyControllerBase>()) {
            tally(o.other, hit, weapon);
            e->GetHurt(hit);
        }
        // Counted outside the controller test, so a tagged target without a controller takes no
        // damage but still uses up one pierce.
        ++已穿透数量;
    } else if (o.other.tag() == "EnemyBoss") {
        if (auto* b = o.other.get<BossEnemyController>()) {
            tally(o.other, hit, weapon);
            b->GetHurt(hit);
        }
        ++已穿透数量;
    }
    return 已穿透数量 >= 穿透数量;
}

void steer_toward(engine::Entity& sword, engine::Vec3 target, float reach) {
    const engine::Vec2 to = target.xy() - sword.position().xy();
    const float d = to.length();
    // On the point itself there is no direction to turn to.
    if (d <= 0.0f) return;
    const float fraction = std::clamp(reach / d, 0.0f, 1.0f);
    const float from = engine::angle_of(sword.up());
    // The plain difference can go the long way round: from 170 to -170 degrees it is -340, which
    // the loops below bring to 20.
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

}  // namespace game
