/*
 * Builds the World templates of four swords and returns their references together. Each goes
 * through ensure, which looks the name up before it creates anything, and a new prototype gets its
 * sprite and box from blade, a trail in two of the cases, and then its own controller.
 */
#include "game/content/orbit_templates.h"

#include <string>

#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/layers.h"
#include "game/weapons/sword10_controller.h"
#include "game/weapons/sword3_controller.h"
#include "game/weapons/sword5_controller.h"
#include "game/weapons/sword6_controller.h"

namespace game {
namespace {

using engine::Vec2;

// Same bands as the piercing swords: above enemies and gems, below enemy bullets.
constexpr int kWeaponOrder = 7;
// One below kWeaponOrder, so a trail is drawn under the blades.
constexpr int kTrailOrder = 6;

// build runs only when the name is not yet in this world. Installing twice therefore returns the
// existing templates and does not add a second set of components to their prototypes.
template <class F>
engine::TemplateRef ensure(engine::World& world, std::string_view name, F build) {
    if (engine::TemplateRef t = world.find_template(name)) return t;
    engine::TemplateRef t = world.create_template(std::string(name));
    build(world.prototype(t));
    return t;
}

void blade(engine::Entity& e, const std::string& sprite, Vec2 box) {
    e.set_layer(layers::kWeapon);
    e.add<engine::SpriteRenderer>(sprite).set_sort_order(kWeaponOrder);
    e.add<engine::BoxShape>(box);
}

// The second width is zero, so the trail tapers away to nothing.
void trail(engine::Entity& e, engine::Color c, float seconds, float width) {
    auto& t = e.add<engine::TrailRenderer>();
    t.set_time(seconds);
    t.set_widths(width, 0.0f);
    t.set_color(c);
    t.set_sort_order(kTrailOrder);
}

}  // namespace

OrbitTemplates install_orbit_templates(engine::World& world) {
    OrbitTemplates t;
    t.sword_3 = ensure(world, kSword3Template, [](engine::Entity& e) {
        blade(e, "weapon_sword_3", {0.18f, 0.7f});
        trail(e, {0.4f, 0.9f, 1.0f, 0.5f}, 0.3f, 0.2f);
        e.add<Sword3Controller>();
    });
    t.sword_6 = ensure(world, kSword6Template, [](engine::Entity& e) {
        // The wave's art lies along local x: a crescent swept sideways.
        blade(e, "weapon_wave_6", {0.9f, 0.4f});
        // The trail is 1.0 wide, about the 0.9 of the box along x, where sword_3 needs only 0.2
        // for its narrow blade.
        trail(e, {1.0f, 0.55f, 0.35f, 0.45f}, 0.2f, 1.0f);
        e.add<Sword6Controller>();
    });
    t.sword_5 = ensure(world, kSword5Template, [](engine::Entity& e) {
        blade(e, "weapon_sword_5", {0.16f, 0.6f});
        e.add<Sword5Controller>();
    });
    t.sword_10 = ensure(world, kSword10Template, [](engine::Entity& e) {
        blade(e, "weapon_sword_10", {0.16f, 0.6f});
        e.add<Sword10Controller>();
    });
    return t;
}

}  // namespace game
