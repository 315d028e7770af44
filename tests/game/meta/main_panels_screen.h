// The main screen cut down to its meta-progression panels: the date service, a canvas and the
// real cultivation and spirit spring panels on it, each 返回 hiding its panel as the main menu
// does. Registered under a name of its own, so it never stands in for "MainScene".
#pragma once

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/core/network_service.h"
#include "game/meta/cultivation_panel.h"
#include "game/meta/spirit_spring.h"
#include "game/screens/cultivation_panel_layout.h"
#include "game/screens/spring_panel_layout.h"

namespace test {

struct MainPanelsScreen {
    static constexpr const char* kName = "MetaPanelsTestScene";

    engine::Entity* cultivation = nullptr;
    engine::Entity* spring = nullptr;

    void register_in(engine::World& world) {
        world.register_screen(kName, [this](engine::World& w) { make(w); });
    }

    game::LevelUpPanelController& levels() {
        return *cultivation->get<game::LevelUpPanelController>();
    }
    game::QDPanelController& qd() { return *spring->get<game::QDPanelController>(); }

private:
    void make(engine::World& w) {
        w.create("NetworkService").add<game::NetworkService>();
        engine::Entity& canvas = w.create("MainCanvas");
        canvas.set_tag("MainCanvas");
        canvas.add<engine::Canvas>();
        cultivation =
            &game::build_cultivation_panel(w, canvas, [this] { cultivation->set_active(false); });
        spring = &game::build_spring_panel(w, canvas, [this] { spring->set_active(false); });
    }
};

}  // namespace test
