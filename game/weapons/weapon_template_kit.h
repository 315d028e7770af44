// game/content: what every weapon template installer shares: made-once templates, the draw
// bands of projectiles and their trails.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game::weapon_kit {

// Above the enemies and gems, below the enemy bullets.
constexpr int kWeaponOrder = 7;
constexpr int kTrailOrder = 6;

// The template `name`, made by `build` when the world lacks it.
template <class F>
engine::TemplateRef ensure(engine::World& world, std::string_view name, F build) {
    if (engine::TemplateRef t = world.find_template(name)) return t;
    engine::TemplateRef t = world.create_template(std::string(name));
    build(world.prototype(t));
    return t;
}

// A trail that narrows to nothing over `seconds`.
inline void add_trail(engine::Entity& e, engine::Color color, float seconds, float width) {
    auto& t = e.add<engine::TrailRenderer>();
    t.set_time(seconds);
    t.set_widths(width, 0.0f);
    t.set_color(color);
    t.set_sort_order(kTrailOrder);
}

}  // namespace game::weapon_kit
