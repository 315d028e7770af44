// The main screen cut down to its talent panel: the first-run defaults, the date service and
// the canvas with the real panel on it, registered as "MainScene", the screen the slots
// answer in. Its back does what the main menu's does: asks CanLeave, then hides the panel.
#pragma once

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/content/sword_date.h"
#include "game/core/game_context.h"
#include "game/core/network_service.h"
#include "game/frontend/saved_progress.h"
#include "game/meta/main_talent_panels.h"
#include "game/screens/main_talent_panel_layout.h"

namespace test {

struct MainTalentScreen {
    static constexpr const char* kName = "MainScene";

    engine::Entity* panel = nullptr;
    game::MyTalentPanelMain* main = nullptr;
    game::MyTalentPanlController* mine = nullptr;
    game::GetTalentByAd* draws = nullptr;
    game::NetworkService* dates = nullptr;
    int left = 0;  // times the panel was left through its back

    // Registers the screen; load it with world.load_screen_now(MainTalentScreen::kName).
    void register_in(engine::World& world, const game::Inventory& weapons) {
        world.register_screen(kName, [this, weapons](engine::World& w) { make(w, weapons); });
    }

private:
    void make(engine::World& w, const game::Inventory& weapons) {
        game::GameContext& context = game::GameContext::of(w);
        game::keys::apply_first_run_defaults(context.preferences(), context.services().toasts);
        dates = &w.create("NetworkService").add<game::NetworkService>();
        engine::Entity& canvas = w.create("Canvas");
        canvas.set_tag("MainCanvas");
        canvas.add<engine::Canvas>();
        panel = &game::build_main_talent_panel(w, canvas, weapons, [this] {
            if (!main->CanLeave()) return;
            panel->set_active(false);
            ++left;
        });
        main = panel->get<game::MyTalentPanelMain>();
        mine = main->talentPanel.get()->get<game::MyTalentPanlController>();
        draws = main->talentPanelAd.get()->get<game::GetTalentByAd>();
    }
};

}  // namespace test
