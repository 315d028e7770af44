/*
 * Builds the prototypes of the orbit sword, the wave, the bouncing sword and the spiral sword on a
 * given World. The shared helper gives each its layer, sprite and box, then the builder adds a
 * trail where wanted and the controller. The launch code picks one field of the returned struct
 * and instantiates it.
 */
#include "game/weapons/orbit_templates.h"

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
#include "game/weapons/weapon_template_kit.h"

namespace game {
namespace {

using namespace weapon_kit;

using engine::Vec2;

void blade(engine::Entity& e, const std::string& sprite, Vec2 box) {
    e.set_layer(layers::kWeapon);
    e.add<engine::SpriteRenderer>(sprite).set_sort_order(kWeaponOrder);
    e.add<engine::BoxShape>(box);
}

}  // namespace

OrbitTemplates install_orbit_templates(engine::World& world) {
    OrbitTemplates t;
    // Template numbers are not always weapon numbers: weapon 1 fires sword_3, weapon 2 sword_6,
    // weapon 5 sword_5 and weapon 9 sword_10. Check both when changing either.
    t.sword_3 = ensure(world, kSword3Template, [](engine::Entity& e) {
        blade(e, "weapon_sword_3", {0.18f, 0.7f});
        add_trail(e, {0.4f, 0.9f, 1.0f, 0.5f}, 0.3f, 0.2f);
        e.add<Sword3Controller>();
    });
    t.sword_6 = ensure(world, kSword6Template, [](engine::Entity& e) {
        // The wave's art lies along local x: a crescent swept sideways.
        blade(e, "weapon_wave_6", {0.9f, 0.4f});
        add_trail(e, {1.0f, 0.55f, 0.35f, 0.45f}, 0.2f, 1.0f);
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
