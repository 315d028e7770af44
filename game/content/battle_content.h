// game/content: the authored data of content/ turned into records.
//
// Purpose: content/enemies.json holds every template a battle spawns - the melee kinds, the
// bat, the two shooters and their bullets, the boss, the gem and the damage number - with
// their base values, sprites and shapes, plus the sprite pool the night spawner draws from.
// Loading checks every field and names the file and field of the first fault. This folder
// only loads data: game/enemies makes the World templates from these records.
// Dependencies: nlohmann-json, engine/core math; the weapon records beside it.
// Limitations: sprite names are checked against content/sprites.json by name only (the
// drawing backend checks the art itself); sound names are not checked, since the headless
// build synthesises nothing.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "game/content/front_texts.h"
#include "game/content/weapon_content.h"

namespace game {

struct EnemyRecord {
    std::string template_name;  // the kind: Pig, Spider ... Bat, MagicEye, MagicEye2, Boss
    std::string name;           // what the player calls it
    std::string behaviour;      // EnemyContorller, BatEnemyController, ShootEnemyController,
                                // ShootManyEnemyController or BossEnemyController
    std::string sprite;
    std::string sound;
    float hp = 0.0f;
    float speed = 0.0f;
    float hit = 0.0f;        // contact damage before the night scaling
    float scale = 1.0f;      // the template's local scale
    engine::Vec2 box{};      // the body struck by weapons, local units
    engine::Vec2 contact{};  // the contact-damage shape, local units
    std::optional<engine::Vec2> target_size;
    float interval = 0.0f;  // shooters only: seconds between volleys
    std::string bullet;     // shooters only: a bullet record's template name
};

struct BulletRecord {
    std::string template_name;
    std::string name;
    std::string sprite;
    float hit = 0.0f;
    float radius = 0.0f;
};

struct GemRecord {
    std::string template_name;
    std::string name;
    std::string sprite;
    std::string sound;
    float scale = 1.0f;
    float speed = 0.0f;
    float distance = 0.0f;
    engine::Vec2 box{};
};

struct HitTextRecord {
    std::string template_name;
    float speed = 0.0f;
    float ttl = 0.0f;
    float font_size = 0.0f;
    engine::Color color{};
};

struct BattleContent {
    std::vector<std::string> enemy_sprites;  // the night spawner's pool, at least ten
    GemRecord gem;
    HitTextRecord hit_text;
    std::vector<BulletRecord> bullets;
    std::vector<EnemyRecord> enemies;
    WeaponContent weapons;  // from weapons.json, beside enemies.json
    FrontTexts texts;       // from texts.json: the boot story and the menu's sayings

    const EnemyRecord* enemy(std::string_view template_name) const;
};

// The kinds a battle needs, in the night spawner's slot order.
inline constexpr std::string_view kMeleeKinds[] = {"Pig", "Spider", "Snake",
                                                   "Bug", "Wolf",   "TiTan"};
inline constexpr std::string_view kRangedKinds[] = {"MagicEye", "MagicEye2"};
inline constexpr std::string_view kBatKind = "Bat";
inline constexpr std::string_view kBossKind = "Boss";

// Parses enemies.json text. `file` names it in errors; `sprites`, when given, is the set of
// sprite names every sprite field must come from. On a fault: nullopt, and `error` reads
// "<file>: <field>: <what is wrong>".
std::optional<BattleContent> parse_battle_content(const std::string& json_text,
                                                  const std::string& file,
                                                  const std::set<std::string>* sprites,
                                                  std::string& error);

// The sprite names of a sprites.json text; nullopt with `error` when it is not a JSON object.
std::optional<std::set<std::string>> sprite_names(const std::string& json_text,
                                                  const std::string& file, std::string& error);

// Reads <dir>/enemies.json, checked against the names of <dir>/sprites.json, and the weapon
// and buff records of <dir>/weapons.json.
std::optional<BattleContent> load_battle_content(const std::string& dir, std::string& error);

// The content folder of this build: $VANTOREL_CONTENT when set, else the source tree's.
std::string default_content_dir();

}  // namespace game
