// game/screens: the endless stage's end-of-run talent panel.
//
// Purpose: build_talent_panel makes the hidden panel tagged "TalentPanel" on a canvas: a
// dimmed backdrop that takes every press, a card with the bag's grid, the comparison of the
// selected talent with the weapon's equipped one, and the buttons 装备 (equip), 分解 (break
// the bag down), 再来一次 (a second bag for a video) and 返回主页 (back), bound to its
// TalentController. The slot template ("TalentSlot") is made once per World.
// Dependencies: engine scene/ui; TalentController (meta); the ui_kit pieces.
// Limitations: the caller shows it (GameUIController::talentPanel, at game over) and owns the
// canvas; the panel has room for 25 slots of the normal size and 36 of the small size.
#pragma once

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/content/sword_date.h"

namespace game {

engine::Entity& build_talent_panel(engine::World& w, engine::Entity& canvas,
                                   const Inventory& weapons);

}  // namespace game
