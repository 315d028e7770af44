// game/screens: the three battle screens - the night "FirstScene", the boss stage "BossScene"
// and the endless stage "EndlessScene" - built from the checked content.
//
// Purpose: creates every entity of a battle and wires the references the behaviours expect
// from the layout: the run state (GlobalToolBox) with the enemy container and the two HUD
// labels, the player with its hit-point and experience bars, the stage's spawner with every
// enemy template and the sprite pool, the camera, the walls, the arena floor, the damage-number
// canvas, the level-up panel and the in-run menus (pause panel, the stage's end panel, their
// buttons); the boss stage adds the nickname entry.
// Dependencies: engine scene/physics/render/ui/audio; every game subsystem a battle uses;
// game/content for the records, game/enemies and game/weapons for the templates.
// Limitations: the stage played is GlobalToolBox::gameMode, which whoever loads the screen
// sets (the main menu; the apps for now).
#pragma once

#include <string>
#include <string_view>

#include "game/core/screen_names.h"
#include "engine/scene/world.h"
#include "game/content/battle_content.h"
#include "game/enemies/enemy_templates.h"

namespace game {

class GameStack;


enum class BattleStage { Night, Boss, Endless };

// The stage a screen name plays, and its GlobalToolBox::gameMode (0 night, 1 endless, 2 boss);
// any other name plays the night.
BattleStage stage_of(std::string_view screen);
int game_mode_of(BattleStage stage);

// Builds a battle into `world` (called by the screen registry inside a build scope).
void build_battle(engine::World& world, BattleStage stage, const BattleContent& content,
                  const BattleTemplates& templates);

// Loads the content of `content_dir`, makes its templates and registers every battle screen.
// False, with `error` naming the file and field, when the content is bad; nothing is
// registered then.
bool register_screens(GameStack& stack, const std::string& content_dir, std::string& error);

}  // namespace game
