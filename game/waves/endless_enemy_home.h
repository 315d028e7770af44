// game/waves: the spawner of the endless stage. Only the first three melee kinds (Pig, Spider,
// Snake), the bat and the two magic eyes come; the pressure rises without end in steps: the
// melee streams every 30 s up to 8.2 a second each, the bats and the magic eyes every minute up
// to their ceilings. Streams are not scaled (no night level, no multiplier); the enemies' own
// hit points and speed grow with the run clock (EnemyControllerBase).
// Dependencies: the generic spawners of EnemySpawner.
#pragma once

#include "engine/scene/world.h"
#include "game/waves/enemy_spawner.h"

namespace game {

class EndlessEnemyHome : public engine::Cloneable<EndlessEnemyHome, EnemySpawner> {
public:
    static constexpr int kMeleeSlots = 3;

    // The melee stream rate of each slot in wave i (i from 1, ceiling 36): 1 + 0.2 i.
    static float WaveRate(int i);
    // Bats a second (for 5 s) in minute m of the run.
    static int BatRate(int m);

private:
    void on_create() override;

    // Minutes 1 to 7: the three melee templates move one sprite along the pool.
    engine::Routine ChangeEnemyImage();
    engine::Routine createEnemyEndless();
    engine::Routine createEnemyBat();
    engine::Routine createMagicEye();
    engine::Routine createMagicEye2();
    // From `start` s, every 60 s for ever, with j from 0 up to `ceiling`: singles
    // j / single_step + 1 in 60 and a group j / group_step + 2 in 60.
    engine::Routine eyeWaves(engine::TemplateRef t, float start, int single_step, int group_step,
                             int ceiling);
};

}  // namespace game
