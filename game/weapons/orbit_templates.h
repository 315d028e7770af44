// game/content: the projectile templates of the swords without a pierce limit (weapons 1, 2,
// 5 and 9), made on the World that needs them.
//
// Purpose: each template carries its behaviour, a trigger shape on the weapon layer and a
// sprite of content/sprites.json; the orbit sword and the wave also leave a trail. Templates
// outlive screens, so installing once is enough; installing again only looks them up.
// Dependencies: engine scene/physics/render, game/core (layers), game/weapons.
// Limitations: the trail widths are reset by the behaviours at their first frame.
#pragma once

#include <string_view>

#include "engine/scene/world.h"

namespace game {

inline constexpr std::string_view kSword3Template = "sword_3";
inline constexpr std::string_view kSword6Template = "sword_6";
inline constexpr std::string_view kSword5Template = "sword_5";
inline constexpr std::string_view kSword10Template = "sword_10";

struct OrbitTemplates {
    engine::TemplateRef sword_3;   // Sword3Controller, the orbit sword
    engine::TemplateRef sword_6;   // Sword6Controller, the widening wave
    engine::TemplateRef sword_5;   // Sword5Controller, the bouncing sword
    engine::TemplateRef sword_10;  // Sword10Controller, the spiral-ring sword
};

// Makes the templates `world` does not have yet and returns all of them.
OrbitTemplates install_orbit_templates(engine::World& world);

}  // namespace game
