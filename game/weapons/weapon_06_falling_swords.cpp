/*
 * Defines the falling sword's template and the rule that drops swords on enemies picked at random.
 * Count gathers the enemies on screen and stores the drawn ones in picks, which it shares with
 * fire; fire then handles one pick per shot. The picks are chosen once per volley, but each
 * enemy's position is read only when its own sword is launched. Count must run before fire, which
 * indexes picks without checking its size.
 */
#include "game/weapons/weapon_06_falling_swords.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/animator.h"
#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword2_controller.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::TemplateRef sword_2_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword2Template, [](engine::Entity& e) {
        weapon_kit::blade(e, "weapon_sword_2", {0.16f, 0.7f});
        weapon_kit::add_trail(e, {0.6f, 0.9f, 1.0f, 0.6f}, 0.15f, 0.16f);
        e.add<engine::AudioSource>(std::string(kFallingSwordClip));
        auto& a = e.add<engine::Animator>();
        a.add_clip("fall", 1.0f, true);
        a.add_clip("floor", 1.0f, true);
        // The switch to the floor clip hangs on the isFloor parameter, and no transition back is
        // declared. Both clips loop, so neither ends the sword by running out.
        a.add_transition("isFloor", true, "floor");
        e.add<Sword2Controller>();
    });
}

WeaponLaunch LaunchSword_6(PlayerController& player) {
    auto picks = std::make_shared<std::vector<engine::EntityRef>>();
    // Scratch kept between volleys, so that a volley allocates nothing.
    struct Scratch {
        std::vector<engine::Entity*> targets;
        std::vector<int> drawn;
    };
    auto scratch = std::make_shared<Scratch>();
    WeaponLaunch w;
    w.reads = {RecordField::num,      RecordField::hit,   RecordField::holdTime,
               RecordField::cooldown, RecordField::range, RecordField::cooldownYJH};
    w.count = [&player, picks, scratch](const LaunchCycle& c) -> std::optional<int> {
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        // Cleared before the empty-screen return, so no pick from the last volley survives into
        // this one.
        picks->clear();
        std::vector<engine::Entity*>& targets = scratch->targets;
        GetInScreenEntity(enemy_list(), player.entity().position().xy(), targets);
        if (targets.empty()) return 0;
        const int size = static_cast<int>(targets.size());
        GlobalToolBox::RandomNumber(player.world().random(), 0, size, *n, scratch->drawn);
        // Stored as refs, not pointers, because an enemy may be slain during the waits between
        // swords.
        for (int i : scratch->drawn) picks->push_back(targets[static_cast<std::size_t>(i)]->ref());
        return static_cast<int>(picks->size());
    };
    w.fire = [&player, picks](LaunchCycle& c) -> std::optional<float> {
        // Read before the enemy check, because the path without a sword returns the same wait.
        const float wait = *level_value(c.record.cooldownYJH, c.level);
        const engine::Entity* enemy = (*picks)[static_cast<std::size_t>(c.shot)].get();
        if (!enemy) return wait;  // slain before its turn: no sword, the wait still passes
        auto* s =
            launch<Sword2Controller>(player.world(), player.sword_2,
                                     enemy->position() + Vec3{0.0f, 3.0f, 0.0f}, Vec2{0.0f, 1.0f});
        if (!s) return std::nullopt;
        s->SetTargetPos(*enemy);
        s->SetData(c.record, c.level);
        return wait;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        return *level_value(c.record.cooldown, c.level);
    };
    return w;
}

}  // namespace game
