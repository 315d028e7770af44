/*
 * Builds the orbit sword's template and its launch cycle, in which both the delay after a shot and
 * the closing pause depend on orbit_interval. Each shot makes one sword 2 units above the player
 * and gives it the player as its centre. Position and interval are worked out anew for each shot.
 */
#include "game/weapons/weapon_01_orbit_sword.h"

#include <cmath>

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword3_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

float orbit_interval(const LaunchCycle& c) {
    const float bonus = c.level == kEvolvedLevel ? c.slot->speedBonus : 1.0f;
    // A missing speed counts as 0 and so takes the zero interval below.
    const float speed = standard_speed(c.record, c.level, bonus).value_or(0.0f);
    if (speed == 0.0f || c.count <= 0) return 0.0f;
    // At 100 degrees per second a turn takes 3.6 s, so 3 swords leave 1.2 s apart; fabs keeps the
    // interval positive for clockwise speeds.
    return 360.0f / std::fabs(speed) / static_cast<float>(c.count);
}

engine::TemplateRef sword_3_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword3Template, [](engine::Entity& e) {
        weapon_kit::blade(e, "weapon_sword_3", {0.18f, 0.7f});
        weapon_kit::add_trail(e, {0.4f, 0.9f, 1.0f, 0.5f}, 0.3f, 0.2f);
        e.add<Sword3Controller>();
    });
}

WeaponLaunch LaunchSword_1(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::num,      RecordField::hit,      RecordField::speed,
               RecordField::holdTime, RecordField::cooldown, RecordField::range};
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const Vec3 at = player.entity().position() + Vec3{0.0f, 2.0f, 0.0f};
        auto* s = launch<Sword3Controller>(player.world(), player.sword_3, at, Vec2{0.0f, 1.0f});
        if (!s) return std::nullopt;
        s->SetTargetPos(player.entity());
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kOrbitClip);
        return orbit_interval(c);
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        // The last shot has already returned one interval, so it is taken off here: with a
        // cooldown of 2 s, a lifetime of 5 s and an interval of 1.2 s the pause is 5.8 s, and the
        // next ring comes 7 s after the last sword.
        return *standard_cooldown(c.record, c.level) + *standard_lifetime(c.record, c.level) -
               orbit_interval(c);
    };
    return w;
}

}  // namespace game
