// game/waves: the spawner of the boss stage. It is the night spawner playing night 5 - the
// second sprite group, stream multiplier 1.1071428, the bats of the later nights, the magic
// eyes' row for nights 5 to 8 and no second magic eye - with the TiTan and eighth-minute waves
// at half their table rates, and one more routine: the boss, 360 s in.
// Dependencies: EnemyHome; the in-run menus only through the BossWatcher role.
#pragma once

#include "engine/scene/world.h"
#include "game/waves/enemy_home.h"

namespace game {

class BossEnemyHome : public engine::Cloneable<BossEnemyHome, EnemyHome> {
public:
    static constexpr int kNightLevel = 5;
    static constexpr float kBossAfter = 360.0f;  // seconds into the stage

    engine::TemplateRef enemyBoss;  // carries BossEnemyController

    // Night 5, the halved late waves.
    static NightPlan BossPlan();

private:
    void on_create() override;
    // Once: the boss on the ring around the player, in the enemy container, and the in-run
    // menus told of it.
    engine::Routine createBossEnemy();
};

}  // namespace game
