/*
 * Defines the burst template and a rule that keeps no state between shots. Count fixes one or two
 * bursts from the level alone, and fire then uses the shot index to choose the sound, the rotation
 * and the wait. The record's num plays no part in the volley size.
 */
#include "game/weapons/weapon_04_area_burst.h"

#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/szjq_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

engine::TemplateRef szjq_template(engine::World& world) {
    return weapon_kit::ensure(world, kSzjqTemplate, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_szjq").set_sort_order(weapon_kit::kWeaponOrder);
        e.add<engine::CircleShape>(0.5f);
        // Added as a non-looping clip; its length is the burst's life, so changing
        // kSzjqBurstSeconds also changes how long it strikes.
        e.add<engine::Animator>().add_clip(kSzjqClip, kSzjqBurstSeconds, false);
        e.add<SZJQController>();
    });
}

WeaponLaunch LaunchSword_4(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::hit, RecordField::cooldown, RecordField::range};
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        return c.level == kEvolvedLevel ? 2 : 1;
    };
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        auto* b = launch<SZJQController>(player.world(), player.szjq, player.entity().position());
        if (!b) return std::nullopt;
        b->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kBurstClip);
        if (c.shot == 1) b->entity().set_rotation(45.0f);
        // Only the first of a pair waits. With 0.6 s bursts, the two overlap for about 0.5 s.
        return c.shot == 0 && c.count == 2 ? 0.1f : 0.0f;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        const float cd = *standard_cooldown(c.record, c.level);
        // The bonus multiplies the standard cooldown: 2 s with a cooldownBonus of 0.5 becomes 1 s.
        return c.level == kEvolvedLevel ? cd * c.slot->cooldownBonus : cd;
    };
    return w;
}

}  // namespace game
