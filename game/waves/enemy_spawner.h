// game/waves: what every stage's spawner shares - the templates it spawns from, the sprite
// pool it dresses them in, and the generic spawners: a steady stream at a rate, singles at
// distinct random whole seconds, a group at one random second, one enemy on the ring of strips
// just outside the view, put into the enemy container (the weapons' target list).
// Dependencies: engine scene/render; game/core (run state, random helper, run events),
// game/enemies (the spawned enemies' scaled values, for the run events).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"

namespace game {

class EnemySpawner : public engine::Behaviour {
public:
    // Slots 0 Pig, 1 Spider, 2 Snake, 3 Bug, 4 Wolf, 5 TiTan (the endless stage uses 0 to 2).
    std::vector<engine::TemplateRef> enemyTemplates;
    // Slots 0 MagicEye, 1 MagicEye2.
    std::vector<engine::TemplateRef> shootEnemyTemplates;
    engine::TemplateRef enemyBat;
    // Sprite pool of the melee templates.
    std::vector<std::string> enemySprites;

protected:
    EnemySpawner() = default;
    EnemySpawner(const EnemySpawner&) = default;

    // Template i wears enemySprites[first + i] (the templates themselves change, so every
    // later copy shows it; enemies on the field keep theirs). Slots past the pool are left.
    void dress_templates(int first, std::size_t slots);

    // A stream of `num` x timesOfEnemyNum enemies a second for `time` seconds: the first one
    // interval after the start, the last when the 32-bit sum of intervals first reaches
    // `time` (1.5 a second for 20 s is 31). Nothing for a rate of 0.
    engine::Routine createEnemyByTime(engine::TemplateRef t, float num, float time);
    // `num` enemies at distinct whole seconds of [0, time), one a second when num >= time.
    engine::Routine createEnemyRandom(engine::TemplateRef t, int num, int time);
    // `num` enemies at once, at one random whole second of [0, time).
    engine::Routine createMultipleEnemyRandom(engine::TemplateRef t, int num, int time);
    // One copy of `t` on the ring around the player, in the enemy container; null without t.
    engine::Entity* CreateEnemy(engine::TemplateRef t);
    // A point of the four strips around the player: on or beyond the edge of the view.
    engine::Vec2 getRandomPosition();

    // The template in `slots` at `i`, or none.
    static engine::TemplateRef slot(const std::vector<engine::TemplateRef>& slots, std::size_t i);

    float timesOfEnemyNum = 1.0f;  // multiplier of every stream rate
};

}  // namespace game
