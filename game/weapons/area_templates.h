// game/content: the projectile templates of the area strikes, made on the World that needs
// them.
//
// Purpose: each template carries its behaviour, a trigger shape on the weapon layer and a
// sprite of content/sprites.json; the falling sword and the spinning blade draw a trail.
// Templates outlive screens, so installing once per process is enough; installing again only
// looks them up.
// Dependencies: engine scene/physics/render/audio, game/core (layers), game/weapons.
// Limitations: none known beyond those of the behaviours.
#pragma once

#include <string_view>

#include "engine/scene/world.h"

namespace game {

inline constexpr std::string_view kSzjqTemplate = "szjq";
inline constexpr std::string_view kSword2Template = "sword_2";
inline constexpr std::string_view kSword8Template = "sword_8";
inline constexpr std::string_view kHulu2Template = "hulu_template_2";
inline constexpr std::string_view kSword12Template = "sword_12";

// Each falling sword sounds on its own as it drops (Sword2Controller plays it 0.2 s in):
// a whoosh, then the thud as it lands.
inline constexpr std::string_view kFallingSwordClip = "fall_strike";

// How long one area burst lasts (and strikes): the length of its one-shot clip.
inline constexpr float kSzjqBurstSeconds = 0.6f;

struct AreaTemplates {
    engine::TemplateRef szjq;             // SZJQController, the area burst
    engine::TemplateRef sword_2;          // Sword2Controller, the falling sword
    engine::TemplateRef sword_8;          // Sword8Controller, the spinning blade
    engine::TemplateRef hulu_template_2;  // Hulu2Controller, the rain gourd
    engine::TemplateRef sword_12;         // Sword12Controller, the rain sword
};

// Makes the templates `world` does not have yet and returns all of them.
AreaTemplates install_area_templates(engine::World& world);

}  // namespace game
