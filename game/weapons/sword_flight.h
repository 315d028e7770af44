// game/weapons: what the flying swords share - the hit rule of a pierce-limited sword and
// the steering of the swords that bend toward a point before flying on straight.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Entity;
struct Overlap;
}  // namespace engine

namespace game {

// One begin-overlap of a pierce-limited projectile: an "enemy" or, failing that, an
// "EnemyBoss" takes `hit` and counts as pierced; the hit goes to the run's damage tally and
// the run events under item number `weapon`. True when the sword must go now: the count is
// compared after every overlap, whatever it touched, so a limit of 0 ends at the first.
bool pierce_hit(const engine::Overlap& o, float hit, int weapon, int& 已穿透数量, int 穿透数量);

// Turns `sword`'s facing toward `target` by the fraction `reach` / d of the angle between
// them (d the distance in the plane, the fraction clamped to [0, 1]).
void steer_toward(engine::Entity& sword, engine::Vec3 target, float reach);

// Moves `sword` along its facing; true once it is within 0.5 units of `target` in the plane.
bool fly_on(engine::Entity& sword, engine::Vec3 target, float speed, float dt);

}  // namespace game
