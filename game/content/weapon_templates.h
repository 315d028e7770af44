// game/content: the projectile templates of the weapons, made on the World that needs them.
//
// Purpose: each template carries its behaviour, a trigger shape on the weapon layer, a sprite
// of content/sprites.json and, for the flying swords, a trail. Templates outlive screens, so
// installing once per process is enough; installing again only looks them up.
// Dependencies: engine scene/physics/render/audio, game/core (layers), game/weapons.
// Limitations: only the piercing swords (weapons 0, 3, 8 and 10) have templates here yet.
#pragma once

#include <string_view>

#include "engine/scene/world.h"

namespace game {

inline constexpr std::string_view kSword0Template = "sword_0";
inline constexpr std::string_view kHuluTemplate = "hulu_template";
inline constexpr std::string_view kSword4Template = "sword_4_template";
inline constexpr std::string_view kSword9Template = "sword_9";
inline constexpr std::string_view kSword11Template = "sword_11";

struct WeaponTemplates {
    engine::TemplateRef sword_0;           // SwordContorller, the fan sword
    engine::TemplateRef hulu_template;     // HuluController, the gourd
    engine::TemplateRef sword_4_template;  // Sword4Controller, the gourd's sword
    engine::TemplateRef sword_9;           // Sword9Controller, the corner sword
    engine::TemplateRef sword_11;          // Sword11Controller, the aimed sword
};

// Makes the templates `world` does not have yet and returns all of them.
WeaponTemplates install_weapon_templates(engine::World& world);

}  // namespace game
