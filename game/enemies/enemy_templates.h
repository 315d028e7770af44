// game/enemies: the World templates of a battle's enemies, bullets, gem and damage number,
// made from the checked records of game/content.
//
// Layout of an enemy template: the root (tag "enemy", or "EnemyBoss", on the enemy layer)
// carries the sprite, the body box that weapons strike, the death sound and the behaviour; its
// child "Contact" carries the contact-damage box on the contact layer, since one entity sits
// on one layer. Each template is named after its record, which is the kind the run events
// report.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene/world.h"
#include "game/content/battle_content.h"

namespace game {

// The templates of one World, made from the records on first use and reused after.
struct BattleTemplates {
    std::map<std::string, engine::TemplateRef, std::less<>> enemies;  // by kind
    std::map<std::string, engine::TemplateRef, std::less<>> bullets;
    engine::TemplateRef gem;
    engine::TemplateRef hit_text;

    engine::TemplateRef enemy(std::string_view kind) const;
};

// Creates the templates (or finds them, when this World has them already).
BattleTemplates install_battle_templates(engine::World& world, const BattleContent& content);

}  // namespace game
