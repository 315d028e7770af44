// game/frontend: the main menu ("MainScene"), the hub between runs.
//
// Purpose: on each entry it writes the first-run defaults of saved progress, shows the next
// night and the spirit energy, and types the sayings out one character every 0.1 s (2 s pause
// after each). The four stage buttons start a battle after their unlock checks; the panel
// buttons swap the menu for one panel and back. The back key (Esc, Android back) closes the
// open panel, the quit question, or asks it (QuitPopup) on the bare menu.
// Dependencies: saved progress (core keys and clamped reads), the short toast.
// Limitations: the panels' own behaviour lives with them; a panel that must refuse to close
// (the talent panel with an ad bag not yet broken down) says so through canLeaveTalentPanel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class MainPanelController : public engine::Cloneable<MainPanelController> {
public:
    static constexpr float kSayingStep = 0.1f;   // seconds per character
    static constexpr float kSayingPause = 2.0f;  // after a whole saying

    engine::EntityRef mainPanel;
    engine::EntityRef levelUpPanel;
    engine::EntityRef QDPanel;
    engine::EntityRef SettingPanel;
    engine::EntityRef TalentPanel;
    engine::EntityRef BossRankingPanel;
    engine::EntityRef NightRankingPanel;
    engine::EntityRef readabilityPanel;  // over the settings panel, which stays open beneath
    engine::EntityRef quitPopup;  // "退出游戏？", opened by the back key on the bare menu
    engine::Ref<engine::Text> NightLevelText;
    engine::Ref<engine::Text> LQText;  // spirit energy, so a return shows what a run paid
    std::vector<std::string> wellKnownSaying;
    std::vector<engine::Ref<engine::Text>> wellKnownText;
    // False while the talent panel must stay open (it tells the player why).
    std::function<bool()> canLeaveTalentPanel;

    void NextNightButtonDown();
    void PreviousNightButtonDown();
    void BossButtonDown();
    void EndlessModeButtonDown();

    void PracticeButtonDown();
    void LevelUpPanelBackButtonDown();
    void QDButtonDown();
    void QDPanelBackButtonDown();
    void SettingButtonDown();
    void SettingBackButtonDown();
    void TalentButtonDown();
    void TalentBackButtonDown();
    void BossRankingButtonDown();
    void BossRankingBackButtonDown();
    void NightRankingButtonDown();
    void NightRankingBackButtonDown();

    // The back key: what is open closes; on the bare menu, the quit question opens.
    void BackKey();
    void QuitConfirmed();

    // The spirit-energy line, as shown.
    void ShowLQ();

private:
    void on_create() override;
    void on_frame() override;
    engine::Routine Sayings();
    // Stops the sayings and opens `screen` with the run state set.
    void StartStage(const char* screen, int whichNight, int gameMode);
    void Swap(engine::EntityRef& hide, engine::EntityRef& show);
    bool Open(const engine::EntityRef& panel) const;

    engine::RoutineHandle corou{};
};

}  // namespace game
