/*
 * Defines the aimed sword's template and a rule with two modes chosen by level. Normally each shot
 * looks for the nearest enemy anew, so one volley can hit several targets as they move or die.
 * Evolved, shots ignore enemies and step round the circle, with pause supplying the last step's
 * wait. The shared sounded flag keeps a cycle to one sound.
 */
#include "game/weapons/weapon_10_aimed_swords.h"

#include <memory>

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword11_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

namespace {
// Must match the 20 degree step in fire: 18 x 20 = 360, so the next cycle goes on from the last
// heading without a gap.
constexpr int kSpiralSwords = 18;
}

engine::TemplateRef sword_11_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword11Template, [](engine::Entity& e) {
        weapon_kit::sword_parts(e, "weapon_sword_11", {0.14f, 0.6f}, {0.45f, 1.0f, 0.6f, 0.6f},
                                0.2f);
        e.add<Sword11Controller>();
    });
}

WeaponLaunch LaunchSword_10(PlayerController& player) {
    // Whether this cycle has sounded: its first turns may find nobody in reach.
    auto sounded = std::make_shared<bool>(false);
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::penetrate, RecordField::cooldown,
               RecordField::cooldownYJH};
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        if (c.level == kEvolvedLevel) return kSpiralSwords;
        return volley_count(c.record, c.level, *c.slot);
    };
    w.fire = [&player, sounded](LaunchCycle& c) -> std::optional<float> {
        // The flag outlives the cycle, so the first shot resets it, whether or not it finds a
        // target.
        if (c.shot == 0) *sounded = false;
        const auto sound = [&] {
            if (*sounded) return;
            *sounded = true;
            play_volley_sound(player.entity(), c.No, kAimedClip);
        };
        const Vec3 at = player.entity().position();
        const float interval = *level_value(c.record.cooldownYJH, c.level);
        if (c.level == kEvolvedLevel) {
            auto* s =
                launch<Sword11Controller>(player.world(), player.sword_11, at, Vec2{0.0f, 1.0f});
            if (!s) return std::nullopt;
            // The pivot is the sword's own position, so it turns without moving. SetDir follows
            // because it takes the turned up vector; shot 3 leaves at 60 degrees.
            s->entity().rotate_around(at.xy(), 20.0f * static_cast<float>(c.shot));
            s->SetDir(s->entity().up());
            s->SetData(c.record, kEvolvedLevel);
            sound();
            // The last sword's wait is the cycle's pause, so the spiral never stalls a step.
            return c.shot + 1 == c.count ? 0.0f : interval * c.slot->intervalBonus;
        }
        engine::Entity* target = GetNearestEntity(enemy_list(), 5, at);
        if (!target) return 0.0f;  // nobody in reach: no sword, no wait
        const Vec2 v = (target->position().xy() - at.xy()).normalized();
        auto* s = launch<Sword11Controller>(player.world(), player.sword_11, at, v);
        if (!s) return std::nullopt;
        s->SetDir(v);
        s->SetData(c.record, c.level);
        sound();
        return interval;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        if (c.level != kEvolvedLevel) return standard_cooldown(c.record, c.level);
        // The same step as between shots: a cooldownYJH of 0.1 with an intervalBonus of 0.5 gives
        // 0.05 s across the cycle boundary too.
        return *level_value(c.record.cooldownYJH, c.level) * c.slot->intervalBonus;
    };
    return w;
}

}  // namespace game
