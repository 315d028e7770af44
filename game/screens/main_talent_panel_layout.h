// game/screens: the main screen's talent panel.
//
// Purpose: build_main_talent_panel makes the hidden panel (MyTalentPanelMain) on the main
// screen's canvas with its two faces on one card: the equipped view (tag "MyTalentPanel",
// grid "MyTalentGrid", the touched talent's lines, 天赋抽取 to the ad face and 返回, which
// calls `on_back`) and the ad face (tag "MyTalentPanelAD", grid "MyTalentADGrid", today's
// draw count, the minutes a draw gives, 装备, 分解, 观看视频抽取 and its own 返回), bound to
// their controllers. The slots come from the end panel's template ("TalentSlot").
// Dependencies: engine scene/ui; main_talent_panels.h (meta); talent_panel.h, ui_kit.
// Limitations: the caller shows the panel and asks MyTalentPanelMain::CanLeave before hiding
// it (`on_back` included); the date service must be on the same screen. The ad grid holds 25
// slots of the normal size and 36 of the small size.
#pragma once

#include <functional>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/content/sword_date.h"

namespace game {

engine::Entity& build_main_talent_panel(engine::World& w, engine::Entity& canvas,
                                        const Inventory& weapons, std::function<void()> on_back);

}  // namespace game
