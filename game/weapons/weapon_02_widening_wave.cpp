/*
 * Builds the wave's template and a launch that makes one wave at the player. The wave is created
 * facing up, then Launch sets its direction and rotation from the steering, and SetData gives it
 * its stats. Both calls are made inside the fire callback, right after creation.
 */
#include "game/weapons/weapon_02_widening_wave.h"

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword6_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

engine::TemplateRef sword_6_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword6Template, [](engine::Entity& e) {
        // The wave's art lies along local x: a crescent swept sideways.
        weapon_kit::blade(e, "weapon_wave_6", {0.9f, 0.4f});
        weapon_kit::add_trail(e, {1.0f, 0.55f, 0.35f, 0.45f}, 0.2f, 1.0f);
        e.add<Sword6Controller>();
    });
}

WeaponLaunch LaunchSword_2(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::hit, RecordField::holdTime, RecordField::cooldown, RecordField::range};
    // The count is fixed at 1, which is why the record's num field is not among the reads above.
    w.count = [](const LaunchCycle&) -> std::optional<int> { return 1; };
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        auto* s = launch<Sword6Controller>(player.world(), player.sword_6,
                                           player.entity().position(), engine::Vec2{0.0f, 1.0f});
        if (!s) return std::nullopt;
        // The level decides whether the wave follows the steering exactly or only its left or
        // right side.
        s->Launch(player.LookDirection(), c.level);
        s->SetData(c.record, c.level);
        // Needs no test for the first shot, since each cycle has just one.
        play_volley_sound(player.entity(), c.No, kWaveClip);
        return 0.0f;
    };
    return w;
}

}  // namespace game
