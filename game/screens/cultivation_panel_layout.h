// game/screens: the main screen's cultivation panel.
//
// Purpose: build_cultivation_panel makes the hidden panel "CultivationPanel" on a canvas: a
// dimmed backdrop that takes every press and a card with the balance, the main track's summary
// and buy button, the experience track's summary and buy button, and 返回 (back), bound to its
// LevelUpPanelController. The buy buttons carry their price as their caption.
// Dependencies: engine scene/ui; LevelUpPanelController (meta); the ui_kit pieces.
// Limitations: the caller shows it (set it active: the controller refreshes its labels then)
// and owns the canvas; on_back is what 返回 does, usually hiding the panel again.
#pragma once

#include <functional>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game {

engine::Entity& build_cultivation_panel(engine::World& w, engine::Entity& canvas,
                                        std::function<void()> on_back);

}  // namespace game
