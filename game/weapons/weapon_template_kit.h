// game/weapons: what every weapon's template builder shares: made-once templates, the draw
// bands of projectiles, the blade and its trail.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/layers.h"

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

// A blade on the weapon layer: its sprite, drawn among the weapons, and a box of `box` that
// strikes.
inline void blade(engine::Entity& e, const std::string& sprite, engine::Vec2 box) {
    e.set_layer(layers::kWeapon);
    e.add<engine::SpriteRenderer>(sprite).set_sort_order(kWeaponOrder);
    e.add<engine::BoxShape>(box);
}

// A flying sword: a blade the length of its box, pointing along up(), with a trail as wide.
inline void sword_parts(engine::Entity& e, const std::string& sprite, engine::Vec2 box,
                        engine::Color trail, float trail_time) {
    blade(e, sprite, box);
    add_trail(e, trail, trail_time, box.x);
}

}  // namespace game::weapon_kit
