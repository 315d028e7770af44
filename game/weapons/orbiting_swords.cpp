/*
 * Supplies the launch rules of weapons 1, 2, 5 and 9 as sets of functions that LaunchLoop calls. A
 * fire function places a projectile, gives it its target or heading where it needs one, hands it
 * the record and level through SetData, and returns the wait before the next shot. Where a rule
 * sets no count or pause, the loop's standard ones apply. The functions hold the player by
 * reference, so they must not outlive it.
 */
#include "game/weapons/orbiting_swords.h"

#include <cmath>
#include <limits>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/orbit_templates.h"
#include "game/weapons/sword10_controller.h"
#include "game/weapons/sword3_controller.h"
#include "game/weapons/sword5_controller.h"
#include "game/weapons/sword6_controller.h"
#include "game/weapons/sword_flight.h"
#include "game/weapons/weapon_templates.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The weapon numbers index the player's launch table, and LaunchLoop uses them to find the record,
// talent slot and level.
constexpr int kOrbit = 1;
constexpr int kWave = 2;
constexpr int kBounce = 5;
constexpr int kSpiral = 9;
constexpr int kEvolved = 4;

// The member pointer picks which template to use. Installing on every launch means no separate
// setup call is needed before the first shot. A null result, when the template lacks T, makes the
// fire functions end the routine.
template <class T>
T* launch(PlayerController& player, engine::TemplateRef OrbitTemplates::*which, Vec3 at, Vec2 up) {
    engine::World& world = player.world();
    const engine::TemplateRef t = install_orbit_templates(world).*which;
    engine::Entity& e = world.instantiate(t, at);
    e.set_up(up);
    return e.get<T>();
}

}  // namespace

// The counter starts at zero on every call and the limit is the largest int, so touches never add
// up to a pierce limit.
void touch_hit(const engine::Overlap& o, float hit, int weapon) {
    int touched = 0;
    pierce_hit(o, hit, weapon, touched, std::numeric_limits<int>::max());
}

std::optional<float> orbit_interval(const LaunchCycle& c) {
    const std::optional<float> speed =
        standard_speed(c.record, c.level, c.level == kEvolved ? c.slot->speedBonus : 1.0f);
    // Zero speed or an empty volley would divide by zero below, so neither has an interval.
    if (!speed || *speed == 0.0f || c.count <= 0) return std::nullopt;
    // The time of one full turn is shared out among the shots: at speed 180 with 4 swords, 360 /
    // 180 / 4 = 0.5 s. The sign of the speed sets no part of the timing.
    return 360.0f / std::fabs(*speed) / static_cast<float>(c.count);
}

WeaponLaunch LaunchSword_1(PlayerController& player) {
    WeaponLaunch w;
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> wait = orbit_interval(c);
        if (!wait) return std::nullopt;
        const Vec3 at = player.entity().position() + Vec3{0.0f, 2.0f, 0.0f};
        auto* s = launch<Sword3Controller>(player, &OrbitTemplates::sword_3, at, Vec2{0.0f, 1.0f});
        if (!s) return std::nullopt;
        s->SetTargetPos(player.entity());
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return wait;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> cd = standard_cooldown(c.record, c.level);
        const std::optional<float> life = standard_lifetime(c.record, c.level);
        const std::optional<float> wait = orbit_interval(c);
        if (!cd || !life || !wait) return std::nullopt;
        // The last shot has already waited one interval, so it is taken off here. With cooldown 5,
        // lifetime 4 and interval 0.5 the pause is 8.5 s, and the next cycle begins 9 s after the
        // last launch.
        return *cd + *life - *wait;
    };
    return w;
}

WeaponLaunch LaunchSword_2(PlayerController& player) {
    WeaponLaunch w;
    // A fixed count of one replaces volley_count, so extra projectiles from talents and buffs do
    // not multiply the wave.
    w.count = [](const LaunchCycle&) -> std::optional<int> { return 1; };
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        auto* s = launch<Sword6Controller>(player, &OrbitTemplates::sword_6,
                                           player.entity().position(), Vec2{0.0f, 1.0f});
        if (!s) return std::nullopt;
        s->Launch(player.LookDirection(), c.level);
        s->SetData(c.record, c.level);
        play_volley_sound(player.entity(), c.No);
        return 0.0f;
    };
    return w;
}

WeaponLaunch LaunchSword_5(PlayerController& player) {
    WeaponLaunch w;
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        engine::Random& random = player.world().random();
        Vec2 v{};
        // A zero vector has no direction to face, so it is drawn again; v starts at zero to make
        // the loop run at least once.
        while (v.x == 0.0f && v.y == 0.0f) {
            const float x = random.value() * 2.0f - 1.0f;
            const float y = random.value() * 2.0f - 1.0f;
            v = Vec2{x, y}.normalized();
        }
        auto* s = launch<Sword5Controller>(player, &OrbitTemplates::sword_5,
                                           player.entity().position(), v);
        if (!s) return std::nullopt;
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return 0.0f;  // the whole volley leaves at once
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> cd = standard_cooldown(c.record, c.level);
        const std::optional<float> life = standard_lifetime(c.record, c.level);
        if (!cd || !life) return std::nullopt;
        // The volley leaves without waits, so unlike weapon 1 there is no interval to take off.
        return *cd + *life;
    };
    return w;
}

WeaponLaunch LaunchSword_9(PlayerController& player) {
    WeaponLaunch w;
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const Vec3 centre = player.entity().position();
        auto* s = launch<Sword10Controller>(player, &OrbitTemplates::sword_10,
                                            centre + Vec3{0.0f, 1.0f, 0.0f}, Vec2{1.0f, 0.0f});
        if (!s) return std::nullopt;
        // Spreads the volley evenly round the circle: with 4 swords the turns are 0, -90, -180 and
        // -270 degrees. The count is at least 1 here, since the loop fires only while shot is
        // below it.
        const float turn = (-360.0f / static_cast<float>(c.count)) * static_cast<float>(c.shot);
        s->entity().rotate_around(centre.xy(), turn);
        // Passes the point read at launch, whereas weapon 1 passes the player's entity.
        s->SetTargetPos(centre);
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return 0.0f;
    };
    return w;
}

void plug_orbiting_swords(PlayerController& player) {
    plug_weapon(player, kOrbit, LaunchSword_1(player));
    plug_weapon(player, kWave, LaunchSword_2(player));
    plug_weapon(player, kBounce, LaunchSword_5(player));
    plug_weapon(player, kSpiral, LaunchSword_9(player));
}

}  // namespace game
