// game/screens: the boot screen ("BootScene") and the main menu ("MainScene").
//
// Purpose: build_boot_screen lays out the intro story, the start button and its loading text
// for TestScene. build_main_screen lays out the menu (the night, the spirit energy, the
// sayings, four stage buttons and six panel buttons), the date service, and every panel of the
// hub - cultivation, spirit spring, talents, settings, the two leaderboards - plus the quit
// question of the back key, each hidden until its button opens it.
// Dependencies: the front end's controllers (frontend), the meta panels' layouts, ui_kit.
// Limitations: the leaderboards and the progress buttons need a game server at the settings'
// address; without one a fetch says it failed, and an upload is logged as failed.
#pragma once

#include "engine/scene/world.h"
#include "game/content/battle_content.h"

namespace game {

void build_boot_screen(engine::World& w, const FrontTexts& texts);
void build_main_screen(engine::World& w, const BattleContent& content);

}  // namespace game
