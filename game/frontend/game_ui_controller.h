// game/frontend: the screens around the battle - saved progress and the in-run menus.
//
// Purpose: GameUIController sits on the canvas of every battle screen (entity "Canvas", tag
// "GlobleCanvas"): the pause panel with the skills taken so far, the game over that pays the
// run's reward into saved progress at once, the ad-backed doubling of that reward and the way
// back to the main screen.
// Dependencies: GlobalToolBox (stage, night, clock), the level-up offer (skills taken), the
// boss (damage total), the ad broker, saved progress, GameContext; RunStatsView for the
// run's statistics on the end panel.
// A death ends the run at once (reward, saved progress, the run's events) but its panel
// waits for the death beat: kDeathBeatSeconds of real time while a veil darkens to red over
// the stopped battle. The band over the reward panel's card tells a fall from a dawn.
// Limitations: the layout binds the buttons to these operations; the controller binds none.
// Game over expects its callers to have paused the game already; a death is told from a
// dawn by the player's hit points at that moment.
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

// The band over the end panel's card: its title and colours.
struct EndLook {
    const char* title;
    engine::Color band;
    engine::Color ink;
};
inline constexpr EndLook kDeathLook{
    "身陨道消", {0.40f, 0.05f, 0.07f, 1.0f}, {1.0f, 0.88f, 0.62f, 1.0f}};
inline constexpr EndLook kDaybreakLook{
    "天光破晓", {0.97f, 0.75f, 0.38f, 1.0f}, {0.24f, 0.11f, 0.03f, 1.0f}};

class BossEnemyController;
class RunStatsView;

class GameUIController : public engine::Cloneable<GameUIController>,
                         public GameOverPanel,
                         public BossWatcher,
                         public DoubleAdReward {
public:
    static constexpr int kDoubleRewardAd = 3;
    static constexpr float kDeathBeatSeconds = 0.8f;  // real time
    static constexpr float kVeilAlpha = 0.7f;         // the veil at the end of the beat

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
    // A full-canvas panel with no card, shown for the death beat; optional.
    engine::EntityRef deathVeil;
    // The band over the reward panel's card and its title; optional (the endless stage has
    // none).
    engine::Ref<engine::Image> endBand;
    engine::Ref<engine::Text> endBandText;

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
    void on_frame() override;

    void OpenEndPanel(const engine::EntityRef& panel, bool fell);

    std::int64_t BossDamage() const;
    void ShowRunStats();

    engine::EntityRef pendingPanel;
    float beatLeft = 0.0f;
};

}  // namespace game
