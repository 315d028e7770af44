// A battle screen cut down to what the run clock, the in-run menus and the ad broker talk
// to: the tool box with its two labels, the player, the level-up panel and the canvas with
// its pause, reward and talent panels (the run's statistics on the panel the stage ends on).
// Shared by the core, frontend and ads tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/frontend/game_ui_controller.h"
#include "game/frontend/run_stats_view.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"

namespace test {

class MenuScreenTest : public ::testing::Test {
protected:
    static constexpr const char* kScreen = "MenuTestScene";

    // Builds and loads the screen for the given stage; the first frame has not run yet.
    void build(int mode, int which_night = 0) {
        game::GlobalToolBox::gameMode = mode;
        game::GlobalToolBox::whichNight = which_night;
        game.world().set_time_scale(1.0f);  // as the way back to the menu leaves it
        game.world().register_screen(kScreen, [this](engine::World& w) { make(w); });
        game.load(kScreen);
    }

    // Brings the ad SDK up as the boot screen would, with one video loaded.
    void boot_ads() {
        game::RewardAdScript::InitSDK(*box);
        game::RewardAdScript::LoadRewardAD(game.world());
        game.frame();  // delivers Loaded
    }

    engine::MemoryPreferences& prefs() { return game.services.preferences; }
    std::string text(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }

    GameHarness game;
    game::GlobalToolBox* box = nullptr;
    game::GameUIController* ui = nullptr;
    game::LevelUpController* offer = nullptr;
    game::PlayerController* player = nullptr;
    engine::Entity* pause_panel = nullptr;
    engine::Entity* lq_panel = nullptr;
    engine::Entity* talent_panel = nullptr;
    engine::Entity* offer_panel = nullptr;
    engine::Button* double_button = nullptr;
    game::RunStatsView* stats_view = nullptr;

private:
    void make(engine::World& w) {
        engine::Entity& tools = w.create("GlobalToolBox");
        box = &tools.add<game::GlobalToolBox>();
        box->TimeText = &w.create("TimeText").add<engine::Text>();
        box->LevelText = &w.create("LevelText").add<engine::Text>();
        box->enemysTransform.push_back(w.create("EnemyHome"));

        engine::Entity& p = w.create("Player");
        p.set_tag("Player");
        player = &p.add<game::PlayerController>();

        engine::Entity& level_up = w.create("LevelUp");
        level_up.set_tag("LevelUpPanel");
        offer = &level_up.add<game::LevelUpController>();
        offer_panel = &level_up.create_child("OfferPanel");
        offer->levelUpPanel = offer_panel;
        offer->adText.push_back(&level_up.create_child("ReSelectText").add<engine::Text>());
        offer->adText.push_back(&level_up.create_child("SelectTwoText").add<engine::Text>());

        engine::Entity& canvas = w.create("Canvas");
        canvas.set_tag("GlobleCanvas");
        ui = &canvas.add<game::GameUIController>();
        pause_panel = &canvas.create_child("PausePanel");
        ui->pausePanel = pause_panel;
        ui->swordText = &pause_panel->create_child("SwordText").add<engine::Text>();
        ui->FBText = &pause_panel->create_child("FBText").add<engine::Text>();
        lq_panel = &canvas.create_child("LQPanel");
        ui->LQPanel = lq_panel;
        ui->LQText = &lq_panel->create_child("LQText").add<engine::Text>();
        engine::Entity& double_entity = lq_panel->create_child("DoubleButton");
        double_button = &double_entity.add<engine::Button>();
        ui->doubleButton = double_button;
        game::GameUIController* menu = ui;
        double_button->on_click([menu] { menu->DoubleButtonDown(); });
        talent_panel = &canvas.create_child("TalentPanel");
        ui->talentPanel = talent_panel;
        stats_view = &game::build_run_stats_view(
            w, game::GlobalToolBox::gameMode == 1 ? *talent_panel : *lq_panel, engine::Vec2{});
        ui->statsView = stats_view;

        pause_panel->set_active(false);
        lq_panel->set_active(false);
        talent_panel->set_active(false);
        offer_panel->set_active(false);
    }
};

}  // namespace test
