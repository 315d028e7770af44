// game/screens: the main screen's spirit spring panel.
//
// Purpose: build_spring_panel makes the hidden panel "QDPanel" (tagged "QDPanel", where the ad
// broker pays ad 0) on a canvas: a dimmed backdrop that takes every press and a card with the
// reward of one drink, the status line (count, countdown or exhausted), the drink button and
// 返回 (back), bound to its QDPanelController.
// Dependencies: engine scene/ui; QDPanelController (meta); the ui_kit pieces.
// Limitations: the caller shows it (set it active: the controller checks the date then) and
// owns the canvas; the screen needs a NetworkService for the daily reset. on_back is what 返回
// does, usually hiding the panel again.
#pragma once

#include <functional>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game {

engine::Entity& build_spring_panel(engine::World& w, engine::Entity& canvas,
                                   std::function<void()> on_back);

}  // namespace game
