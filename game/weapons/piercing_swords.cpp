/*
 * Fills WeaponLaunch records with callbacks for the launch frame: count sets the turns of a cycle,
 * fire makes the projectiles of one turn and returns the seconds until the next, pause returns the
 * wait after the cycle. A rule that does not set count or pause leaves that part to the frame.
 * Shots come from a world's templates, then get a heading or target and their stats through
 * SetData. State that must last between calls sits in a shared_ptr captured by the lambdas of one
 * weapon. nullopt reports a missing level value or a template without the expected behaviour.
 */
#include "game/weapons/piercing_swords.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/hulu_controller.h"
#include "game/weapons/sword11_controller.h"
#include "game/weapons/sword4_controller.h"
#include "game/weapons/sword9_controller.h"
#include "game/weapons/sword_contorller.h"
#include "game/weapons/weapon_templates.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kFan = 0;
constexpr int kGourd = 3;
constexpr int kCorner = 8;
constexpr int kAimed = 10;
// A level, not a weapon number like the constants above; it is compared with c.level.
constexpr int kEvolved = 4;
// 18 swords at 20 degrees make one full turn, so the count and the angle in LaunchSword_10 must
// change together.
constexpr int kSpiralSwords = 18;

// A new projectile of template `name` at `at` facing `up`, carrying behaviour T.
template <class T>
T* launch(PlayerController& player, engine::TemplateRef WeaponTemplates::*which, Vec3 at, Vec2 up) {
    engine::World& world = player.world();
    // The member pointer lets a caller name a template before the set exists; it is resolved here
    // against the set of this player's world.
    const engine::TemplateRef t = install_weapon_templates(world).*which;
    engine::Entity& e = world.instantiate(t, at);
    e.set_up(up);
    // Null when the entity carries no T; the callers test for it and return nullopt.
    return e.get<T>();
}

// The unscaled gap between two turns; rules that apply the talent's intervalBonus multiply it in
// themselves.
std::optional<float> interval(const LaunchCycle& c) {
    const float* v = level_value(c.record.cooldownYJH, c.level);
    if (!v) return std::nullopt;
    return *v;
}

}  // namespace

float fan_angle(int n, int i) {
    // n / 2 is an integer division. For n = 3 the headings are -35, 0, 35; for n = 4 they start at
    // -70 and the extra 17.5 recentres them to -52.5, -17.5, 17.5, 52.5.
    const float a = static_cast<float>((n / 2) * -35 + 35 * i);
    return n % 2 == 1 ? a : a + 17.5f;
}

WeaponLaunch LaunchSword_0(PlayerController& player) {
    WeaponLaunch w;
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const Vec3 at = player.entity().position();
        const Vec2 look = player.LookDirection();
        // One point for the whole fan: the swords differ only in their starting heading.
        const Vec3 target{at.xy() + look * 4.0f, at.z};
        auto* s = launch<SwordContorller>(player, &WeaponTemplates::sword_0, at,
                                          engine::rotate(look, fan_angle(c.count, c.shot)));
        if (!s) return std::nullopt;
        s->SetTargetPos(target);
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return 0.0f;  // the whole fan leaves at once
    };
    return w;
}

WeaponLaunch LaunchSword_3(PlayerController& player) {
    // Lives as long as the rule's lambdas: count fills picks and no_target, fire and pause read
    // them in the same cycle. Entities are held as EntityRef because they may be gone by the time
    // they are used.
    struct State {
        engine::EntityRef hulu;
        bool made = false;
        bool no_target = false;
        std::vector<engine::EntityRef> picks;
    };
    auto s = std::make_shared<State>();
    WeaponLaunch w;
    w.count = [&player, s](const LaunchCycle& c) -> std::optional<int> {
        if (!s->made) {
            // Set before the attempt, so the gourd is made at most once per rule, whatever comes
            // of it.
            s->made = true;
            const Vec3 at = player.entity().position() + Vec3{0.5f, 0.5f, 0.0f};
            auto* h = launch<HuluController>(player, &WeaponTemplates::hulu_template, at,
                                             Vec2{0.0f, 1.0f});
            if (!h) return std::nullopt;
            h->target = player.entity().ref();
            h->setPosition(Vec2{0.5f, 0.5f});
            s->hulu = h->entity().ref();
        }
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        // Picks of the last cycle must go first, since c.shot indexes this vector from the front.
        s->picks.clear();
        const auto targets = GetInScreenEntity(enemy_list(), player.entity().position().xy());
        // No list and an empty list both mean nobody to shoot at; the cycle then has 0 turns and
        // pause picks the shorter path by this flag.
        s->no_target = !targets || targets->empty();
        if (s->no_target) return 0;
        const int size = static_cast<int>(targets->size());
        for (int i : GlobalToolBox::RandomNumber(player.world().random(), 0, size, *n))
            s->picks.push_back((*targets)[static_cast<std::size_t>(i)]->ref());
        // The number of picks, not *n, so that c.shot stays inside the vector in fire.
        return static_cast<int>(s->picks.size());
    };
    w.fire = [&player, s](LaunchCycle& c) -> std::optional<float> {
        engine::Entity* enemy = s->picks[static_cast<std::size_t>(c.shot)].get();
        if (!enemy) return 0.0f;  // slain before its turn: the next pick at once
        const engine::Entity* hulu = s->hulu.get();
        // Without its gourd the weapon goes on, its swords starting at the player.
        const Vec3 at = hulu ? hulu->position() : player.entity().position();
        auto* sword = launch<Sword4Controller>(player, &WeaponTemplates::sword_4_template, at,
                                               Vec2{0.0f, 1.0f});
        if (!sword) return std::nullopt;
        sword->SetTargetPos(*enemy);
        sword->SetData(c.record, c.level);
        const std::optional<float> wait = interval(c);
        if (!wait) return std::nullopt;
        // Only the evolved gap is scaled: 0.2 s with a bonus of 0.5 becomes 0.1 s.
        return c.level == kEvolved ? *wait * c.slot->intervalBonus : *wait;
    };
    w.pause = [s](const LaunchCycle& c) -> std::optional<float> {
        if (!s->no_target) return standard_cooldown(c.record, c.level);
        const float* raw = level_value(c.record.cooldown, c.level);
        if (!raw) return std::nullopt;
        return *raw;
    };
    return w;
}

WeaponLaunch LaunchSword_8(PlayerController& player) {
    auto dirs = std::make_shared<std::optional<std::array<Vec2, 4>>>();
    WeaponLaunch w;
    w.count = [&player, dirs](const LaunchCycle& c) -> std::optional<int> {
        // Worked out at the first count and kept. fire dereferences the optional untested, so
        // count has to run before it.
        if (!*dirs) *dirs = corner_directions();
        if (c.level != kEvolved) return volley_count(c.record, c.level, *c.slot);
        // Evolved, the record's count is not used. With a probability of 0.25 a draw of 0.1 gives
        // two volleys and a draw of 0.25 gives one, as the comparison is strict.
        return player.world().random().value() < c.slot->probability ? 2 : 1;
    };
    w.fire = [&player, dirs](LaunchCycle& c) -> std::optional<float> {
        const Vec3 at = player.entity().position();
        for (const Vec2 d : **dirs) {
            auto* s = launch<Sword9Controller>(player, &WeaponTemplates::sword_9, at, d);
            if (!s) return std::nullopt;
            s->Launch(d);
            s->SetData(c.record, c.level);
        }
        // One sound per cycle, not per volley of four: an evolved pair stays one sound.
        if (c.shot == 0) play_volley_sound(player.entity(), c.No);
        return interval(c);
    };
    return w;
}

WeaponLaunch LaunchSword_10(PlayerController& player) {
    // Whether this cycle has sounded: its first turns may find nobody in reach.
    auto sounded = std::make_shared<bool>(false);
    WeaponLaunch w;
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        if (c.level == kEvolved) return kSpiralSwords;
        return volley_count(c.record, c.level, *c.slot);
    };
    w.fire = [&player, sounded](LaunchCycle& c) -> std::optional<float> {
        // The flag outlives the cycle, so the first turn clears it, even if that turn then finds
        // no target.
        if (c.shot == 0) *sounded = false;
        // Called only once a sword exists: if turns 0 and 1 find nobody, turn 2 sounds and later
        // turns stay silent.
        const auto sound = [&] {
            if (*sounded) return;
            *sounded = true;
            play_volley_sound(player.entity(), c.No);
        };
        const Vec3 at = player.entity().position();
        if (c.level == kEvolved) {
            auto* s =
                launch<Sword11Controller>(player, &WeaponTemplates::sword_11, at, Vec2{0.0f, 1.0f});
            if (!s) return std::nullopt;
            // The pivot is the sword's own position, so only its facing turns: shot 5 points 100
            // degrees from up. SetDir reads that facing and must come after.
            s->entity().rotate_around(at.xy(), 20.0f * static_cast<float>(c.shot));
            s->SetDir(s->entity().up());
            s->SetData(c.record, kEvolved);
            sound();
            const std::optional<float> wait = interval(c);
            if (!wait) return std::nullopt;
            // The last sword's wait is the cycle's pause, so the spiral never stalls a step.
            return c.shot + 1 == c.count ? 0.0f : *wait * c.slot->intervalBonus;
        }
        engine::Entity* target = GetNearestEntity(enemy_list(), 5, at);
        if (!target) return 0.0f;  // nobody in reach: no sword, no wait
        // Unit length matters: Sword11Controller multiplies this vector by its speed.
        const Vec2 v = (target->position().xy() - at.xy()).normalized();
        auto* s = launch<Sword11Controller>(player, &WeaponTemplates::sword_11, at, v);
        if (!s) return std::nullopt;
        s->SetDir(v);
        s->SetData(c.record, c.level);
        sound();
        return interval(c);
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        if (c.level != kEvolved) return standard_cooldown(c.record, c.level);
        const std::optional<float> wait = interval(c);
        if (!wait) return std::nullopt;
        // The same step as between two swords, so shot 17 at 340 degrees runs on into shot 0 of
        // the next cycle: 0.1 s with a bonus of 0.5 gives 0.05 s throughout.
        return *wait * c.slot->intervalBonus;
    };
    return w;
}

void plug_piercing_swords(PlayerController& player) {
    plug_weapon(player, kFan, LaunchSword_0(player));
    plug_weapon(player, kGourd, LaunchSword_3(player));
    plug_weapon(player, kCorner, LaunchSword_8(player));
    plug_weapon(player, kAimed, LaunchSword_10(player));
}

}  // namespace game
