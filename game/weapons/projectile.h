// game/weapons: what every projectile shares - the stats its SetData fixes for its life, the
// hit rule, the timed end, and the three ways the swords move (bend toward a point, fly on
// along the facing, step straight to a point).
#pragma once

#include "engine/core/math.h"
#include "engine/time/routine.h"
#include "game/content/sword_date.h"
#include "game/core/talent_data.h"
#include "game/weapons/launch_frame.h"

namespace engine {
class Behaviour;
class Entity;
struct Overlap;
}  // namespace engine

namespace game {

// What a projectile's SetData(record, L) fixes for its life, read when it is made: each
// weapon takes the values it uses. Buffs taken later change only later projectiles. The
// launch routine has checked that the record covers level L in every field its weapon reads;
// a value it still lacks reads 0.
struct ProjectileStats {
    int weapon = -1;                   // item number, for the damage tally
    float hit = 0.0f;                  // hit[L] x hitBuff x cultivation x the talent's damageBonus
    int pierce = 0;                    // penetrate[L] + numCTBuff
    float lifetime = 0.0f;             // holdTime[L] x HoldTimeBuff
    float size = 0.0f;                 // range[L] x rangeBuff
    float speed = 0.0f;                // speed[L] x speedOfSwordBuff
    bool evolved = false;              // L is the evolved level
    const TalentData* slot = nullptr;  // the weapon's (live) talent slot

    // The talent's `bonus` field, 1 without a slot.
    float bonus(float TalentData::*field) const { return slot ? slot->*field : 1.0f; }
    // The same at the evolved level only, 1 below it.
    float evolved_bonus(float TalentData::*field) const { return evolved ? bonus(field) : 1.0f; }
};
ProjectileStats projectile_stats(const SwordDate& r, int L);

// One begin-overlap of a pierce-limited projectile: an "enemy" or, failing that, an
// "EnemyBoss" takes `hit` and counts as pierced; the hit goes to the run's damage tally and
// the run events under item number `weapon`. True when the sword must go now: the count is
// compared after every overlap, whatever it touched, so a limit of 0 ends at the first.
bool pierce_hit(const engine::Overlap& o, float hit, int weapon, int& 已穿透数量, int 穿透数量);
// The hit rule without a limit: an "enemy" or "EnemyBoss" touched takes `hit`, every time.
void touch_hit(const engine::Overlap& o, float hit, int weapon);

// The end of a projectile's life: `t` seconds of game time, then its entity is destroyed.
// Start it on the projectile's own behaviour.
engine::Routine DelayDestory(engine::Behaviour& self, float t);

// Turns `sword`'s facing toward `target` by the fraction `reach` / d of the angle between
// them (d the distance in the plane, the fraction clamped to [0, 1]).
void steer_toward(engine::Entity& sword, engine::Vec3 target, float reach);

// Moves `sword` along its facing; true once it is within 0.5 units of `target` in the plane.
bool fly_on(engine::Entity& sword, engine::Vec3 target, float speed, float dt);

// Moves `e` in the plane toward `target` by at most `reach`, keeping its own z; true when it
// then stands on the point.
bool move_toward(engine::Entity& e, engine::Vec3 target, float reach);

}  // namespace game
