/*
 * Defines the templates for the gourd and its rain, and the rules that drive them. Both launch
 * functions go through rain_rule and differ only in how they count a volley. Each rule owns one
 * Gourd record, shared by its three steps: count makes the gourd if needed, fire halts it and
 * drops a sword, and pause sets it moving again. At the evolved level the first rule's count
 * starts two loops of the second kind, destroys its own gourd and ends.
 */
#include "game/weapons/weapon_11_rain_gourd.h"

#include <cmath>
#include <memory>

#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/hulu2_controller.h"
#include "game/weapons/sword12_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// The weapon number handed to LaunchLoop when the evolved pair is started.
constexpr int kRain = 11;

const std::vector<RecordField> kRainReads = {RecordField::num, RecordField::hit,
                                             RecordField::cooldown, RecordField::range,
                                             RecordField::cooldownYJH};

// The gourd of one rain routine, made when the routine first runs.
struct Gourd {
    engine::EntityRef hulu;
    float travel = 0.0f;  // its own speed, given back after each volley
    bool made = false;
};

// Makes the gourd `shift` above the player, following it at that offset, the first time;
// false when it cannot be made.
bool ensure_gourd(PlayerController& player, Gourd& g, Vec2 shift) {
    if (g.made) return true;
    // Set before the launch, so a failure is not retried. A later call would return true with an
    // empty ref, and rain then stops on that ref.
    g.made = true;
    const Vec3 p = player.entity().position();
    auto* h = launch<Hulu2Controller>(player.world(), player.hulu_template_2,
                                      Vec3{p.xy() + shift, p.z}, Vec2{0.0f, -1.0f});
    if (!h) return false;
    h->target = player.entity().ref();
    h->setPosition(shift);
    g.hulu = h->entity().ref();
    // Saved here, before any shot sets the speed to zero; pause has no other source for it.
    g.travel = h->speed;
    return true;
}

// One rain sword of a volley; the gourd stands still until the pause.
std::optional<float> rain(PlayerController& player, Gourd& g, const LaunchCycle& c) {
    engine::Entity* hulu = g.hulu.get();
    if (!hulu) return std::nullopt;
    hulu->get<Hulu2Controller>()->speed = 0.0f;
    const Vec3 at = hulu->position();
    auto* s = launch<Sword12Controller>(player.world(), player.sword_12, at);
    if (!s) return std::nullopt;
    // The centre is taken from the gourd, not the player, so rain falls below a gourd that still
    // lags behind.
    const Vec2 c0 = at.xy() - Vec2{0.0f, kBelowGourd};
    // A range of 2 with a rangeBonus of 1.5 gives a reach of 3 units.
    const float reach = *level_value(c.record.range, c.level) * c.slot->rangeBonus;
    const Vec2 t = GlobalToolBox::getRandomPointWithCenter(player.world().random(), c0, reach);
    s->SetTargetPos(t);
    // A target equal to the start would give a zero vector, which has no direction. The centre is
    // 4.5 units down, so this needs a reach of at least that.
    if (t != at.xy()) s->entity().set_up(t - at.xy());
    s->SetData(c.record, c.level);
    if (c.shot == 0) play_volley_sound(player.entity(), c.No, kRainClip);
    return *level_value(c.record.cooldownYJH, c.level);
}

// The rule both kinds of rain routine share; `count` says how many swords a volley has.
template <class Count>
WeaponLaunch rain_rule(PlayerController& player, Vec2 shift, Count count) {
    auto g = std::make_shared<Gourd>();
    WeaponLaunch w;
    w.reads = kRainReads;
    w.count = [&player, g, shift, count](const LaunchCycle& c) -> std::optional<int> {
        // Done before counting, because the count callback receives the gourd and fire needs it.
        if (!ensure_gourd(player, *g, shift)) return std::nullopt;
        return count(c, *g);
    };
    w.fire = [&player, g](LaunchCycle& c) { return rain(player, *g, c); };
    w.pause = [g](const LaunchCycle& c) -> std::optional<float> {
        // Runs after a volley of any size; the check covers a gourd that has since been destroyed.
        if (engine::Entity* hulu = g->hulu.get()) hulu->get<Hulu2Controller>()->speed = g->travel;
        return *level_value(c.record.cooldown, c.level);
    };
    return w;
}

}  // namespace

engine::TemplateRef hulu_template_2(engine::World& world) {
    return weapon_kit::ensure(world, kHulu2Template, [](engine::Entity& e) {
        e.add<engine::SpriteRenderer>("weapon_hulu_2").set_sort_order(weapon_kit::kWeaponOrder);
        e.add<Hulu2Controller>().speed = 3.0f;  // catches up within a second or so
    });
}

engine::TemplateRef sword_12_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword12Template, [](engine::Entity& e) {
        weapon_kit::blade(e, "weapon_sword_12", {0.12f, 0.5f});
        weapon_kit::add_trail(e, {0.5f, 0.8f, 1.0f, 0.55f}, 0.12f, 0.12f);
        e.add<Sword12Controller>();
    });
}

WeaponLaunch LaunchSword_11(PlayerController& player, Vec2 shift) {
    return rain_rule(
        player, shift, [&player](const LaunchCycle& c, Gourd& g) -> std::optional<int> {
            if (c.level == kEvolvedLevel) {
                // The new gourds hang at (1, 4.5) and (-1, 4.5); this rule's own shift is not
                // passed on.
                for (const float side : {1.0f, -1.0f}) {
                    const Vec2 s{side, kBelowGourd};
                    player.start(LaunchLoop(player, kRain, LaunchSword_11_2(player, s)));
                }
                if (engine::Entity* hulu = g.hulu.get()) player.world().destroy(*hulu);
                // Ends this routine, so the pair is started once and not again each cycle.
                return std::nullopt;
            }
            return *level_value(c.record.num, c.level);
        });
}

WeaponLaunch LaunchSword_11_2(PlayerController& player, Vec2 shift) {
    return rain_rule(player, shift, [](const LaunchCycle& c, Gourd&) -> std::optional<int> {
        const float n = static_cast<float>(*level_value(c.record.num, c.level));
        // Rounded up, so a fraction adds a whole sword: 1.5 x 3 = 4.5 gives 5.
        return static_cast<int>(std::ceil(c.slot->numBonusPer * n));
    });
}

}  // namespace game
