/*
 * Defines the bouncing sword's template and a rule that draws a fresh random heading for each
 * shot. Count is not set here, so the volley size is left to WeaponLaunch's default.
 */
#include "game/weapons/weapon_05_bouncing_swords.h"

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword5_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;

engine::TemplateRef sword_5_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword5Template, [](engine::Entity& e) {
        weapon_kit::blade(e, "weapon_sword_5", {0.16f, 0.6f});
        e.add<Sword5Controller>();
    });
}

WeaponLaunch LaunchSword_5(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::speed, RecordField::holdTime,
               RecordField::cooldown};
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        engine::Random& random = player.world().random();
        Vec2 v{};
        // Draws again on (0, 0), which has no direction to normalise. Values of 0.75 and 0.5 map
        // to (0.5, 0) and give the heading (1, 0), while 0.5 and 0.5 map to zero and are redrawn.
        while (v.x == 0.0f && v.y == 0.0f) {
            const float x = random.value() * 2.0f - 1.0f;
            const float y = random.value() * 2.0f - 1.0f;
            v = Vec2{x, y}.normalized();
        }
        auto* s =
            launch<Sword5Controller>(player.world(), player.sword_5, player.entity().position(), v);
        if (!s) return std::nullopt;
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kBounceClip);
        return 0.0f;  // the whole volley leaves at once
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        // The lifetime is added because the volley leaves all at once: a 3 s cooldown and a 4 s
        // lifetime put 7 s between volleys.
        return *standard_cooldown(c.record, c.level) + *standard_lifetime(c.record, c.level);
    };
    return w;
}

}  // namespace game
