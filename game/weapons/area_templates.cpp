/*
 * Builds the prototypes from which the area strikes' projectiles are instantiated. Builders go to
 * ensure with the world and a template name, and the references that come back are gathered in one
 * struct for the launch rules. Each builder adds a sprite at the common weapon sort order and one
 * controller; the four projectiles that strike also get the weapon layer and a shape. Trails,
 * clips and sound are added only where a projectile needs them.
 */
#include "game/weapons/area_templates.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/shapes.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/layers.h"
#include "game/weapons/hulu2_controller.h"
#include "game/weapons/sword12_controller.h"
#include "game/weapons/sword2_controller.h"
#include "game/weapons/sword8_controller.h"
#include "game/weapons/szjq_controller.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {
namespace {

using namespace weapon_kit;

using engine::Vec2;

}  // namespace

AreaTemplates install_area_templates(engine::World& world) {
    AreaTemplates t;
    t.szjq = ensure(world, kSzjqTemplate, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_szjq").set_sort_order(kWeaponOrder);
        e.add<engine::CircleShape>(0.5f);
        auto& a = e.add<engine::Animator>();
        // The length comes from the header's constant, so code that times the burst can share the
        // figure with the clip.
        a.add_clip(kSzjqClip, kSzjqBurstSeconds, false);
        e.add<SZJQController>();
    });
    t.sword_2 = ensure(world, kSword2Template, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_sword_2").set_sort_order(kWeaponOrder);
        e.add<engine::BoxShape>(Vec2{0.16f, 0.7f});
        add_trail(e, {0.6f, 0.9f, 1.0f, 0.6f}, 0.15f, 0.16f);
        e.add<engine::AudioSource>(std::string(kFallingSwordClip));
        auto& a = e.add<engine::Animator>();
        a.add_clip("fall", 1.0f, true);
        a.add_clip("floor", 1.0f, true);
        // Setting isFloor to true moves the animator to the landed clip; no transition leads back
        // to the fall.
        a.add_transition("isFloor", true, "floor");
        e.add<Sword2Controller>();
    });
    t.sword_8 = ensure(world, kSword8Template, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_sword_8").set_sort_order(kWeaponOrder);
        e.add<engine::CircleShape>(0.45f);
        add_trail(e, {1.0f, 0.55f, 0.3f, 0.5f}, 0.2f, 0.1f);
        e.add<Sword8Controller>();
    });
    t.hulu_template_2 = ensure(world, kHulu2Template, [](engine::Entity& e) {
        e.add<engine::SpriteRenderer>("weapon_hulu_2").set_sort_order(kWeaponOrder);
        // The speed is in units per second: with a 0.02 s step the gourd covers at most 0.06 units
        // a step.
        e.add<Hulu2Controller>().speed = 3.0f;  // catches up within a second or so
    });
    t.sword_12 = ensure(world, kSword12Template, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_sword_12").set_sort_order(kWeaponOrder);
        e.add<engine::BoxShape>(Vec2{0.12f, 0.5f});
        add_trail(e, {0.5f, 0.8f, 1.0f, 0.55f}, 0.12f, 0.12f);
        e.add<Sword12Controller>();
    });
    return t;
}

}  // namespace game
