// game/content: the projectile templates of the weapons, made on the World that needs them.
//
// Purpose: each template carries its behaviour, a trigger shape on the weapon layer, a sprite
// of content/sprites.json and, for the flying swords, a trail. Templates outlive screens, so
// installing once per process is enough; installing again only looks them up.
// The volley sounds of all twelve weapons live here too: one clip per weapon, played on a
// voice of the player's so that a weapon firing many projectiles is still one sound.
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

// The gourd's sword sounds itself, every sword (Sword4Controller).
inline constexpr std::string_view kGourdSwordClip = "sword4_launch";

// The clip of weapon No's volleys (content/sounds.json). Empty for the gourd swords (3) and
// the falling swords (6), whose every projectile sounds on its own, and for any other No.
std::string_view volley_clip(int No);

// Restarts weapon No's volley voice: an audio source on a child of `player`, made at the
// first call, so each weapon holds one voice however fast it fires (the evolved rain gourds
// share theirs). False when No has no volley clip or the sound is refused (no AudioSystem,
// player inactive).
bool play_volley_sound(engine::Entity& player, int No);

}  // namespace game
