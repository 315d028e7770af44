// game/frontend: the screens around the battle - saved progress and the in-run menus.
//
// Purpose: GameUIController sits on the canvas of every battle screen (entity "Canvas", tag
// "GlobleCanvas"): the pause panel with the skills taken so far, the game over that pays the
// run's reward into saved progress at once, the ad-backed doubling of that reward and the way
// back to the main screen.
// Dependencies: GlobalToolBox (stage, night, clock), the level-up offer (skills taken), the
// boss (damage total), the ad broker, saved progress, GameContext; RunStatsView for the
// run's statistics on the end panel.
// Limitations: the layout binds the buttons to these operations; the controller binds none.
// Game over expects its callers to have paused the game already.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/battle_roles.h"

namespace game {

class BossEnemyController;
class RunStatsView;

class GameUIController : public engine::Cloneable<GameUIController>,
                         public GameOverPanel,
                         public BossWatcher,
                         public DoubleAdReward {
public:
    static constexpr int kDoubleRewardAd = 3;

    engine::EntityRef pausePanel;
    engine::EntityRef LQPanel;      // reward panel: night and boss stages
    engine::EntityRef talentPanel;  // end-of-run talents: endless stage
    engine::Ref<engine::Text> LQText;
    engine::Ref<engine::Text> swordText;
    engine::Ref<engine::Text> FBText;
    engine::Ref<engine::Button> doubleButton;
    // Set by the boss spawner once the boss is out (SetBossEnemy).
    engine::Ref<BossEnemyController> bossEnemy;
    // The "本局统计" block of the panel this stage ends on; optional.
    engine::Ref<RunStatsView> statsView;

    // The controller of the current battle screen; null between screens.
    static GameUIController* gameUIController;

    // Lists the weapons and buffs taken, pauses and shows the pause panel.
    void PauseGame();
    void ContinueGame();
    // Pays the run's reward by stage and shows the matching end panel with the run's
    // statistics.
    void GameOver() override;
    void SetBossEnemy(engine::Entity& boss) override;
    // Asks for the doubling ad; the broker calls DoubleCallBack once it is watched.
    void DoubleButtonDown();
    void DoubleCallBack() override;
    void BackMainMenu();
    // Sends the boss damage record to the game server.
    void BossReduceHpUpload();
    engine::Routine CallAPI(std::string url);

    // The night reward for t seconds left on the clock at night level N.
    static int NightReward(int t, int N);
    // What doubling adds, by stage (0 outside the night and endless stages).
    static int DoubleAmount(int mode, int t, int N);

private:
    void on_create() override;
    void on_destroy() override;

    std::int64_t BossDamage() const;
    void ShowRunStats();
};

}  // namespace game
