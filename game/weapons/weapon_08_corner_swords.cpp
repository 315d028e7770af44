/*
 * Defines the corner sword's template and a rule in which one shot means four swords, one per
 * direction. Count fills the shared directions before fire dereferences them, so fire must not run
 * first. Pause is not set here and stays at WeaponLaunch's default.
 */
#include "game/weapons/weapon_08_corner_swords.h"

#include <array>
#include <memory>

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword9_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::TemplateRef sword_9_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword9Template, [](engine::Entity& e) {
        weapon_kit::sword_parts(e, "weapon_sword_9", {0.16f, 0.6f}, {0.75f, 0.5f, 1.0f, 0.6f},
                                0.3f);
        e.add<Sword9Controller>();
    });
}

WeaponLaunch LaunchSword_8(PlayerController& player) {
    auto dirs = std::make_shared<std::optional<std::array<Vec2, 4>>>();
    WeaponLaunch w;
    w.reads = {RecordField::num,      RecordField::hit,      RecordField::penetrate,
               RecordField::holdTime, RecordField::cooldown, RecordField::cooldownYJH};
    w.count = [&player, dirs](const LaunchCycle& c) -> std::optional<int> {
        // Computed in the first cycle and then reused for as long as the rule lives.
        if (!*dirs) *dirs = corner_directions();
        if (c.level != kEvolvedLevel) return volley_count(c.record, c.level, *c.slot);
        // With a probability of 0.25, a draw of 0.1 gives two volleys and 0.6 gives one; num is
        // not used here.
        return player.world().random().value() < c.slot->probability ? 2 : 1;
    };
    w.fire = [&player, dirs](LaunchCycle& c) -> std::optional<float> {
        // Read once per shot, so the four swords share one origin, while a later volley starts
        // from the player's new position.
        const Vec3 at = player.entity().position();
        for (const Vec2 d : **dirs) {
            auto* s = launch<Sword9Controller>(player.world(), player.sword_9, at, d);
            if (!s) return std::nullopt;
            s->Launch(d);
            s->SetData(c.record, c.level);
        }
        // One sound per cycle, not per volley of four: an evolved pair stays one sound.
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kCornerClip);
        return *level_value(c.record.cooldownYJH, c.level);
    };
    return w;
}

}  // namespace game
