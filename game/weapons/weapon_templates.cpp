/*
 * Builds the projectile templates on a World and plays volley sounds by weapon number.
 * install_weapon_templates goes through ensure, which runs a build lambda only when the World
 * lacks that name, so repeated calls return the templates already there. On the sound side,
 * volley_clip picks the clip and play_volley_sound finds or makes the player's child that plays
 * it.
 */
#include "game/weapons/weapon_templates.h"

#include <array>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/layers.h"
#include "game/weapons/hulu_controller.h"
#include "game/weapons/sword11_controller.h"
#include "game/weapons/sword4_controller.h"
#include "game/weapons/sword9_controller.h"
#include "game/weapons/sword_contorller.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {
namespace {

using namespace weapon_kit;

using engine::Vec2;
using engine::Vec3;

// A flying sword: sprite pointing along up(), a thin box the length of the blade, a trail.
void sword_parts(engine::Entity& e, const std::string& sprite, Vec2 box, engine::Color trail,
                 float trail_time) {
    e.set_layer(layers::kWeapon);
    e.add<engine::SpriteRenderer>(sprite).set_sort_order(kWeaponOrder);
    e.add<engine::BoxShape>(box);
    // The box's width is also the trail's starting width: sword_0's trail narrows from 0.16 to
    // nothing in 0.25 seconds.
    add_trail(e, trail, trail_time, box.x);
}

// By item number. Launches are short swishes; the strikes that land on the ground (burst,
// whirlwind) are heavier.
constexpr std::array<std::string_view, 12> kVolleyClips = {
    "fan_launch",     // 0
    "orbit_launch",   // 1
    "wave_launch",    // 2
    "",               // 3: each gourd sword
    "burst_strike",   // 4
    "dragon_launch",  // 5
    "",               // 6: each falling sword
    "whirl_strike",   // 7
    "corner_launch",  // 8
    "ring_launch",    // 9
    "chase_launch",   // 10
    "rain_launch",    // 11
};

}  // namespace

std::string_view volley_clip(int No) {
    // Both ends are checked before the cast, since a negative No would turn into a huge index.
    if (No < 0 || No >= static_cast<int>(kVolleyClips.size())) return {};
    return kVolleyClips[static_cast<std::size_t>(No)];
}

bool play_volley_sound(engine::Entity& player, int No) {
    const std::string_view clip = volley_clip(No);
    // Returns before any child is made, so weapons 3 and 6 get no voice here.
    if (clip.empty()) return false;
    const std::string name = "WeaponSound" + std::to_string(No);
    engine::Entity* voice = player.find_child(name);
    // A child found by name may already be destroyed; it is then replaced like a missing one.
    if (!voice || voice->destroyed()) voice = &player.world().create(name, &player);
    auto* source = voice->get<engine::AudioSource>();
    // The clip depends on No alone, so a source added here needs no new clip at later volleys.
    if (!source) source = &voice->add<engine::AudioSource>(std::string(clip));
    return source->play();
}

WeaponTemplates install_weapon_templates(engine::World& world) {
    WeaponTemplates t;
    t.sword_0 = ensure(world, kSword0Template, [](engine::Entity& e) {
        sword_parts(e, "weapon_sword_0", {0.16f, 0.7f}, {0.55f, 0.85f, 1.0f, 0.6f}, 0.25f);
        e.add<SwordContorller>();
    });
    t.hulu_template = ensure(world, kHuluTemplate, [](engine::Entity& e) {
        // Unlike the swords, the gourd gets no layer, box or trail here, just a sprite and its
        // controller.
        e.add<engine::SpriteRenderer>("weapon_hulu").set_sort_order(kWeaponOrder);
        e.add<HuluController>().speed = 0.15f;
    });
    t.sword_4_template = ensure(world, kSword4Template, [](engine::Entity& e) {
        sword_parts(e, "weapon_sword_4", {0.14f, 0.55f}, {1.0f, 0.75f, 0.3f, 0.6f}, 0.15f);
        // Pairs with the empty entry 3 of kVolleyClips; filling that entry too would let
        // play_volley_sound sound weapon 3 as well.
        e.add<engine::AudioSource>(std::string(kGourdSwordClip));
        e.add<Sword4Controller>();
    });
    t.sword_9 = ensure(world, kSword9Template, [](engine::Entity& e) {
        sword_parts(e, "weapon_sword_9", {0.16f, 0.6f}, {0.75f, 0.5f, 1.0f, 0.6f}, 0.3f);
        e.add<Sword9Controller>();
    });
    t.sword_11 = ensure(world, kSword11Template, [](engine::Entity& e) {
        sword_parts(e, "weapon_sword_11", {0.14f, 0.6f}, {0.45f, 1.0f, 0.6f, 0.6f}, 0.2f);
        e.add<Sword11Controller>();
    });
    return t;
}

}  // namespace game
