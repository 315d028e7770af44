// The endless stage cut down to its end of run: the tool box (its clock gives the minutes),
// the canvas with the in-run menus' controller, and the real talent panel on it. Registered
// as "EndlessScene", the screen the slots answer in. Shared by the talent tests and the
// kill-and-restart driver.
#pragma once

#include <string>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"
#include "game/core/global_tool_box.h"
#include "game/frontend/game_ui_controller.h"
#include "game/meta/talent_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/talent_panel.h"

namespace test {

struct EndlessPanelScreen {
    game::GlobalToolBox* box = nullptr;
    game::GameUIController* ui = nullptr;
    game::TalentController* talents = nullptr;
    engine::Entity* panel = nullptr;

    // Registers the screen; load it with world.load_screen_now(game::kEndlessScene).
    void register_in(engine::World& world, const game::Inventory& weapons) {
        world.register_screen(game::kEndlessScene,
                              [this, weapons](engine::World& w) { make(w, weapons); });
    }

    // Game over after `seconds` survived, as the player's death brings it: paused, then the
    // in-run menus show the talent panel. Run one frame first, so the clock has started.
    void game_over(engine::World& world, int seconds) {
        box->time = seconds;
        world.set_time_scale(0.0f);
        ui->GameOver();
    }

private:
    void make(engine::World& w, const game::Inventory& weapons) {
        game::GlobalToolBox::gameMode = 1;
        box = &w.create("GlobalToolBox").add<game::GlobalToolBox>();
        box->enemysTransform.push_back(w.create("Enemys"));
        engine::Entity& canvas = w.create("Canvas");
        canvas.set_tag("GlobleCanvas");
        canvas.add<engine::Canvas>();
        ui = &canvas.add<game::GameUIController>();
        panel = &game::build_talent_panel(w, canvas, weapons);
        ui->talentPanel = *panel;
        talents = panel->get<game::TalentController>();
    }
};

// The shipped weapon records; empty (and a failed test) when they do not load.
inline game::Inventory shipped_weapons() {
    std::string error;
    auto content = game::load_weapon_content(game::default_content_dir(), error);
    return content ? content->SwordIntro : game::Inventory{};
}

}  // namespace test
