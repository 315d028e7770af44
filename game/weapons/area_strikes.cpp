/*
 * Builds the launch rules of four weapons as sets of three callbacks: count sizes a volley, fire
 * makes one shot and returns the wait after it, and pause gives the gap before the next volley. An
 * empty result means the step could not be done, which differs from a count or wait of zero. State
 * that must survive between callbacks, such as picked enemies, a blade's point or a gourd, sits in
 * shared pointers, since the callbacks outlive the function that made them. They also hold the
 * player by reference, so the player must outlive them.
 */
#include "game/weapons/area_strikes.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/area_templates.h"
#include "game/weapons/hulu2_controller.h"
#include "game/weapons/sword12_controller.h"
#include "game/weapons/sword2_controller.h"
#include "game/weapons/sword8_controller.h"
#include "game/weapons/szjq_controller.h"
#include "game/weapons/weapon_templates.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// These four are the weapon numbers given to plug_weapon. kEvolved below is a level, and its
// equality with kBurst carries no meaning.
constexpr int kBurst = 4;
constexpr int kFalling = 6;
constexpr int kBlade = 7;
constexpr int kRain = 11;
constexpr int kEvolved = 4;
constexpr float kBelowGourd = 4.5f;

template <class T>
T* launch(PlayerController& player, engine::TemplateRef AreaTemplates::*which, Vec3 at) {
    // The member pointer picks the template, so one helper serves every strike. Callers must test
    // the result, which is null when the copy has no T.
    engine::World& world = player.world();
    const engine::TemplateRef t = install_area_templates(world).*which;
    return world.instantiate(t, at).get<T>();
}

std::optional<float> raw(const std::vector<float>& values, int L) {
    // Takes the table value with no slot bonus applied; a missing entry stays distinct from a
    // stored 0.
    const float* v = level_value(values, L);
    if (!v) return std::nullopt;
    return *v;
}

// The gourd of one rain routine, made when the routine first runs.
struct Gourd {
    // Looked up again at each use, because the gourd can be destroyed between shots.
    engine::EntityRef hulu;
    float travel = 0.0f;  // its own speed, given back after each volley
};

// Makes the gourd `shift` above the player, following it at that offset; false on failure.
bool make_gourd(PlayerController& player, Gourd& g, Vec2 shift) {
    const Vec3 p = player.entity().position();
    auto* h =
        launch<Hulu2Controller>(player, &AreaTemplates::hulu_template_2, Vec3{p.xy() + shift, p.z});
    if (!h) return false;
    h->target = player.entity().ref();
    // The entity was placed in world space above, while this takes the offset from the target
    // alone.
    h->setPosition(shift);
    h->entity().set_up(Vec2{0.0f, -1.0f});
    g.hulu = h->entity().ref();
    // Saved before the first volley sets the speed to 0; read later, it would give back a
    // standstill.
    g.travel = h->speed;
    return true;
}

// One rain sword of a volley; the gourd stands still until the pause.
std::optional<float> rain(PlayerController& player, Gourd& g, const LaunchCycle& c) {
    engine::Entity* hulu = g.hulu.get();
    const std::optional<float> wait = raw(c.record.cooldownYJH, c.level);
    const std::optional<float> range = raw(c.record.range, c.level);
    // Tested before anything is changed, so a missing gourd or table entry neither stops the gourd
    // nor makes a sword.
    if (!hulu || !wait || !range) return std::nullopt;
    hulu->get<Hulu2Controller>()->speed = 0.0f;
    const Vec3 at = hulu->position();
    auto* s = launch<Sword12Controller>(player, &AreaTemplates::sword_12, at);
    if (!s) return std::nullopt;
    // The circle lies 4.5 below the gourd. With the gourd at its usual (0, 4.5) offset that
    // centres it on the player; the evolved pair's circles sit one unit to either side.
    const Vec2 c0 = at.xy() - Vec2{0.0f, kBelowGourd};
    const Vec2 t = GlobalToolBox::getRandomPointWithCenter(player.world().random(), c0,
                                                           *range * c.slot->rangeBonus);
    s->SetTargetPos(t);
    // A target equal to the start gives a zero vector, which has no direction to turn to.
    if (t != at.xy()) s->entity().set_up(t - at.xy());
    s->SetData(c.record, c.level);
    if (c.shot == 0) play_volley_sound(player.entity(), c.No);
    return *wait;
}

std::optional<float> rain_pause(Gourd& g, const LaunchCycle& c) {
    // Lets the gourd follow the player again during the cooldown; a gourd already gone is skipped.
    if (engine::Entity* hulu = g.hulu.get()) hulu->get<Hulu2Controller>()->speed = g.travel;
    return raw(c.record.cooldown, c.level);
}

}  // namespace

WeaponLaunch LaunchSword_4(PlayerController& player) {
    WeaponLaunch w;
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        if (!level_value(c.record.cooldown, c.level)) return std::nullopt;
        // The evolved pair is fixed at two and takes no count bonus.
        return c.level == kEvolved ? 2 : 1;
    };
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        // The position is read for each shot, so the second burst appears where the player stands
        // by then.
        auto* b = launch<SZJQController>(player, &AreaTemplates::szjq, player.entity().position());
        if (!b) return std::nullopt;
        b->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        if (c.shot == 1) b->entity().set_rotation(45.0f);
        // Only the first of two bursts is followed by a wait: 0.1 s, then the second one turned by
        // 45 degrees.
        return c.shot == 0 && c.count == 2 ? 0.1f : 0.0f;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> cd = standard_cooldown(c.record, c.level);
        if (!cd) return std::nullopt;
        // At level 4 the slot's bonus multiplies the standard value: 5 s with a bonus of 0.9 gives
        // 4.5 s.
        return c.level == kEvolved ? *cd * c.slot->cooldownBonus : *cd;
    };
    return w;
}

WeaponLaunch LaunchSword_6(PlayerController& player) {
    auto picks = std::make_shared<std::vector<engine::EntityRef>>();
    WeaponLaunch w;
    // Targets are fixed here for the whole volley, and fire reads them by shot number. Returning
    // the size of picks keeps that index in range: five swords with three enemies on screen give
    // three shots.
    w.count = [&player, picks](const LaunchCycle& c) -> std::optional<int> {
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        // Cleared before the early return, so an empty screen leaves no targets from the previous
        // volley.
        picks->clear();
        const auto targets = GetInScreenEntity(enemy_list(), player.entity().position().xy());
        // Nothing on screen is an empty volley, not a failure, hence 0 instead of an empty result.
        if (!targets || targets->empty()) return 0;
        const int size = static_cast<int>(targets->size());
        for (int i : GlobalToolBox::RandomNumber(player.world().random(), 0, size, *n))
            picks->push_back((*targets)[static_cast<std::size_t>(i)]->ref());
        return static_cast<int>(picks->size());
    };
    w.fire = [&player, picks](LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> wait = raw(c.record.cooldownYJH, c.level);
        if (!wait) return std::nullopt;
        const engine::Entity* enemy = (*picks)[static_cast<std::size_t>(c.shot)].get();
        if (!enemy) return *wait;  // slain before its turn: no sword, the wait still passes
        // The sword starts three units above the enemy's position at this moment, not where it was
        // when picked.
        auto* s = launch<Sword2Controller>(player, &AreaTemplates::sword_2,
                                           enemy->position() + Vec3{0.0f, 3.0f, 0.0f});
        if (!s) return std::nullopt;
        s->entity().set_up(Vec2{0.0f, 1.0f});
        s->SetTargetPos(*enemy);
        s->SetData(c.record, c.level);
        return *wait;
    };
    w.pause = [](const LaunchCycle& c) { return raw(c.record.cooldown, c.level); };
    return w;
}

WeaponLaunch LaunchSword_7(PlayerController& player) {
    // The point of the blade just made, for the evolved second blade.
    auto point = std::make_shared<Vec2>();
    WeaponLaunch w;
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        // Each point gets two blades when evolved, so a volley of three becomes six shots.
        return c.level == kEvolved ? *n * 2 : *n;
    };
    w.fire = [&player, point](LaunchCycle& c) -> std::optional<float> {
        const bool second = c.level == kEvolved && c.shot % 2 == 1;
        // Even shots draw a new point and odd ones reuse it. Shots 0 and 1 share a place, 0.36 s
        // apart; shot 2 follows shot 1 without a wait at a new place.
        if (!second) *point = GlobalToolBox::getRandomPointInScreen(player.world().random());
        const float z = player.entity().position().z;
        auto* b = launch<Sword8Controller>(player, &AreaTemplates::sword_8, Vec3{*point, z});
        if (!b) return std::nullopt;
        b->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return c.level == kEvolved && !second ? 0.36f : 0.0f;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        const std::optional<float> cd = raw(c.record.cooldown, c.level);
        const std::optional<float> hold = raw(c.record.holdTime, c.level);
        if (!cd || !hold) return std::nullopt;
        // The hold time is added so that the cooldown counts from the end of the hold: 3 s and 1 s
        // give 4 s.
        return *cd + *hold;
    };
    return w;
}

WeaponLaunch LaunchSword_11(PlayerController& player, Vec2 shift) {
    auto g = std::make_shared<Gourd>();
    auto made = std::make_shared<bool>(false);
    WeaponLaunch w;
    w.count = [&player, g, made, shift](const LaunchCycle& c) -> std::optional<int> {
        // Made on the first count, not when the weapon is plugged in. The flag is set before the
        // attempt, so a failure is not retried.
        if (!*made) {
            *made = true;
            if (!make_gourd(player, *g, shift)) return std::nullopt;
        }
        // Evolving replaces this routine: two new loops start, each with its own gourd one unit to
        // the side, the single gourd is destroyed, and the empty result reports that nothing is
        // left to launch here.
        if (c.level == kEvolved) {
            for (const float side : {1.0f, -1.0f}) {
                const Vec2 s{side, kBelowGourd};
                player.start(LaunchLoop(player, kRain, LaunchSword_11_2(player, s)));
            }
            if (engine::Entity* hulu = g->hulu.get()) player.world().destroy(*hulu);
            return std::nullopt;
        }
        const int* n = level_value(c.record.num, c.level);
        if (!n) return std::nullopt;
        return *n;
    };
    w.fire = [&player, g](LaunchCycle& c) { return rain(player, *g, c); };
    w.pause = [g](const LaunchCycle& c) { return rain_pause(*g, c); };
    return w;
}

// The evolved form of the rain, one routine for each gourd. It has no level check, so it cannot
// split again as LaunchSword_11 does.
WeaponLaunch LaunchSword_11_2(PlayerController& player, Vec2 shift) {
    auto g = std::make_shared<Gourd>();
    auto made = std::make_shared<bool>(false);
    WeaponLaunch w;
    w.count = [&player, g, made, shift](const LaunchCycle& c) -> std::optional<int> {
        if (!*made) {
            *made = true;
            if (!make_gourd(player, *g, shift)) return std::nullopt;
        }
        const int* n = level_value(c.record.num, c.level);
        if (!n) return std::nullopt;
        // Unlike the single gourd, this applies the slot's bonus and rounds up: 3 swords at 1.5
        // give 4.5, so 5.
        return static_cast<int>(std::ceil(c.slot->numBonusPer * static_cast<float>(*n)));
    };
    w.fire = [&player, g](LaunchCycle& c) { return rain(player, *g, c); };
    w.pause = [g](const LaunchCycle& c) { return rain_pause(*g, c); };
    return w;
}

void plug_area_strikes(PlayerController& player) {
    plug_weapon(player, kBurst, LaunchSword_4(player));
    plug_weapon(player, kFalling, LaunchSword_6(player));
    plug_weapon(player, kBlade, LaunchSword_7(player));
    // The height equals the drop used in rain, which puts the circle on the player; change both
    // together through the constant.
    plug_weapon(player, kRain, LaunchSword_11(player, Vec2{0.0f, kBelowGourd}));
}

}  // namespace game
