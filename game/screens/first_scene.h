// game/screens: the night battle "FirstScene", built from the checked content.
//
// Purpose: creates every entity of the night battle and wires the references the behaviours
// expect from the layout: the run state (GlobalToolBox) with the enemy container and the two
// HUD labels, the player with its hit-point and experience bars, the spawner with every enemy
// template and the sprite pool, the camera, the walls, the arena floor, the damage-number
// canvas, the level-up panel and the in-run menus (pause panel, reward panel, their buttons).
// Dependencies: engine scene/physics/render/ui/audio; every game subsystem a battle uses;
// game/content for the records, game/enemies and game/weapons for the templates.
// Limitations: the endless talent panel is not part of a night battle.
#pragma once

#include <string>

#include "engine/scene/world.h"
#include "game/content/battle_content.h"
#include "game/enemies/enemy_templates.h"

namespace game {

class GameStack;

inline constexpr const char* kFirstScene = "FirstScene";

// Builds the night battle into `world` (called by the screen registry inside a build scope).
void build_first_scene(engine::World& world, const BattleContent& content,
                       const BattleTemplates& templates);

// Loads the content of `content_dir`, makes its templates and registers every battle screen.
// False, with `error` naming the file and field, when the content is bad; nothing is
// registered then.
bool register_screens(GameStack& stack, const std::string& content_dir, std::string& error);

}  // namespace game
