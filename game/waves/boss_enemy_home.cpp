/*
 * Plays the inherited night waves from an adjusted level 5 plan while a separate one-shot routine
 * waits, makes the boss and hands it to the menus; without a Canvas or a watcher the boss still
 * appears.
 */
#include "game/waves/boss_enemy_home.h"

#include "engine/scene/entity.h"
#include "game/core/battle_roles.h"

namespace game {

NightPlan BossEnemyHome::BossPlan() {
    NightPlan p = NightPlan::night(kNightLevel);
    p.titanRates = 0.5f;
    p.eighthMinuteRates = 0.5f;
    return p;
}

void BossEnemyHome::on_create() {
    begin(BossPlan());
    start(createBossEnemy());
}

engine::Routine BossEnemyHome::createBossEnemy() {
    co_await engine::wait(engine::GameSeconds(kBossAfter));
    engine::Entity* boss = CreateEnemy(enemyBoss);
    if (!boss) co_return;
    if (engine::Entity* canvas = world().find("Canvas")) {
        if (auto* menus = canvas->get<BossWatcher>()) menus->SetBossEnemy(*boss);
    }
}

}  // namespace game
