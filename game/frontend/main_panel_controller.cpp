/*
 * Drives the main menu: it shows the night and the balance, types out sayings in a loop, swaps
 * panels in and out, and starts stages. Each stage button goes through StartStage, which stops the
 * typing and leaves the mode and night choice in GlobalToolBox for the battle screen. The back key
 * is polled each frame and goes through the same handlers as the panels' own back buttons.
 */
#include "game/frontend/main_panel_controller.h"

#include "engine/core/utf8.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/core/screen_names.h"
#include "game/frontend/saved_progress.h"

namespace game {
void MainPanelController::on_create() {
    GameContext& ctx = GameContext::of(world());
    engine::Preferences& prefs = ctx.preferences();
    if (!prefs.has(keys::kNightLevel)) prefs.set_int(keys::kNightLevel, 0);
    // The saved level counts from 0, so a new player sees night 1.
    if (NightLevelText)
        NightLevelText->set_text("第 " + std::to_string(saved_night_level(prefs) + 1) + "/15 夜");
    keys::apply_first_run_defaults(prefs, ctx.services().toasts);
    // Comes after the defaults, so the label reads the balance as they leave it.
    ShowLQ();
    corou = start(Sayings());
}

void MainPanelController::ShowLQ() {
    if (LQText)
        LQText->set_text(
            "灵气：" + std::to_string(saved_spirit_energy(GameContext::of(world()).preferences())));
}

engine::Routine MainPanelController::Sayings() {
    for (std::size_t i = 0;;) {
        if (i >= wellKnownSaying.size()) i = 0;
        // Nothing to type: the routine has no saying to wait on.
        if (wellKnownSaying.empty() || wellKnownText.empty() || !wellKnownText[0]) co_return;
        // This reference is held across the waits below, so wellKnownSaying must not be resized or
        // reassigned while a saying is typed.
        const std::string& saying = wellKnownSaying[i];
        const std::size_t length = engine::utf8::length(saying);
        // Starts from an empty text and counts characters, not bytes, so no character is split:
        // four characters take five steps.
        for (std::size_t n = 0; n <= length; ++n) {
            if (wellKnownText[0]) wellKnownText[0]->set_text(engine::utf8::prefix(saying, n));
            co_await engine::wait(engine::GameSeconds(kSayingStep));
        }
        co_await engine::wait(engine::GameSeconds(kSayingPause));
        ++i;
    }
}

// The statics are set before the load, so that the new screen finds them in place. Modes: 0 is the
// night stage, 1 the endless one, 2 the boss.
void MainPanelController::StartStage(const char* screen, int whichNight, int gameMode) {
    stop(corou);
    GlobalToolBox::whichNight = whichNight;
    GlobalToolBox::gameMode = gameMode;
    world().load_screen(screen);
}

void MainPanelController::NextNightButtonDown() {
    StartStage(kFirstScene, 0, 0);
}

void MainPanelController::PreviousNightButtonDown() {
    if (saved_night_level(GameContext::of(world()).preferences()) == 0) {
        GlobalToolBox::MyToast(world(), "仙长尚未度过第一夜");
        return;
    }
    StartStage(kFirstScene, -1, 0);
}

void MainPanelController::BossButtonDown() {
    // Opens at a saved level of 15; 14 is still refused.
    if (saved_night_level(GameContext::of(world()).preferences()) <= 14) {
        GlobalToolBox::MyToast(world(), "第十五夜之后开放");
        return;
    }
    StartStage(kBossScene, 0, 2);
}

void MainPanelController::EndlessModeButtonDown() {
    if (saved_night_level(GameContext::of(world()).preferences()) <= 2) {
        GlobalToolBox::MyToast(world(), "第三夜之后开放");
        return;
    }
    StartStage(kEndlessScene, 0, 1);
}

void MainPanelController::Swap(engine::EntityRef& hide, engine::EntityRef& show) {
    if (hide) hide->set_active(false);
    if (show) show->set_active(true);
}

bool MainPanelController::Open(const engine::EntityRef& panel) const {
    return panel && panel->active_self();
}

void MainPanelController::PracticeButtonDown() {
    Swap(mainPanel, levelUpPanel);
}
// ShowLQ is called on return because the label does not follow the balance by itself; the two
// ranking panels' back buttons skip it.
void MainPanelController::LevelUpPanelBackButtonDown() {
    Swap(levelUpPanel, mainPanel);
    ShowLQ();
}
void MainPanelController::QDButtonDown() {
    Swap(mainPanel, QDPanel);
}
void MainPanelController::QDPanelBackButtonDown() {
    Swap(QDPanel, mainPanel);
    ShowLQ();
}
void MainPanelController::SettingButtonDown() {
    Swap(mainPanel, SettingPanel);
}
void MainPanelController::SettingBackButtonDown() {
    Swap(SettingPanel, mainPanel);
    ShowLQ();  // a hand-over may have brought another balance
}
void MainPanelController::TalentButtonDown() {
    Swap(mainPanel, TalentPanel);
}
void MainPanelController::TalentBackButtonDown() {
    // An ad bag not yet broken down would be lost with the screen: the panel says so.
    if (canLeaveTalentPanel && !canLeaveTalentPanel()) return;
    Swap(TalentPanel, mainPanel);
    ShowLQ();
}
void MainPanelController::BossRankingButtonDown() {
    Swap(mainPanel, BossRankingPanel);
}
void MainPanelController::BossRankingBackButtonDown() {
    Swap(BossRankingPanel, mainPanel);
}
void MainPanelController::NightRankingButtonDown() {
    Swap(mainPanel, NightRankingPanel);
}
void MainPanelController::NightRankingBackButtonDown() {
    Swap(NightRankingPanel, mainPanel);
}

// Closes one layer per press, the popups first, and offers to quit only when none of these is
// open. The panels close through their own handlers, so the talent panel can still refuse and the
// balance is refreshed.
void MainPanelController::BackKey() {
    if (Open(quitPopup)) {
        quitPopup->set_active(false);
    } else if (Open(readabilityPanel)) {
        readabilityPanel->set_active(false);
    } else if (Open(levelUpPanel)) {
        LevelUpPanelBackButtonDown();
    } else if (Open(QDPanel)) {
        QDPanelBackButtonDown();
    } else if (Open(SettingPanel)) {
        SettingBackButtonDown();
    } else if (Open(TalentPanel)) {
        TalentBackButtonDown();
    } else if (Open(BossRankingPanel)) {
        BossRankingBackButtonDown();
    } else if (Open(NightRankingPanel)) {
        NightRankingBackButtonDown();
    } else if (quitPopup) {
        quitPopup->set_active(true);
    }
}

void MainPanelController::QuitConfirmed() {
    world().request_quit();
}

void MainPanelController::on_frame() {
    if (world().input().back_pressed()) BackKey();
}

}  // namespace game
