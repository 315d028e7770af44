/*
 * Defines the gourd and sword templates and the rule that launches them. The rule's count step
 * makes the gourd on its first run, then draws the volley's enemies into a State shared by the
 * three lambdas. The fire step takes those picks by shot index, one sword each, and pause reads
 * the flag that count left behind. Count must therefore run first in each cycle, since it alone
 * writes the picks and the flag. The lambdas hold the player by reference, so the player must
 * outlive the rule.
 */
#include "game/weapons/weapon_03_gourd_swords.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/hulu_controller.h"
#include "game/weapons/sword4_controller.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::TemplateRef hulu_template(engine::World& world) {
    return weapon_kit::ensure(world, kHuluTemplate, [](engine::Entity& e) {
        e.add<engine::SpriteRenderer>("weapon_hulu").set_sort_order(weapon_kit::kWeaponOrder);
        e.add<HuluController>().speed = 0.15f;
    });
}

engine::TemplateRef sword_4_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword4Template, [](engine::Entity& e) {
        weapon_kit::sword_parts(e, "weapon_sword_4", {0.14f, 0.55f}, {1.0f, 0.75f, 0.3f, 0.6f},
                                0.15f);
        e.add<engine::AudioSource>(std::string(kGourdSwordClip));
        e.add<Sword4Controller>();
    });
}

WeaponLaunch LaunchSword_3(PlayerController& player) {
    struct State {
        engine::EntityRef hulu;
        bool made = false;
        bool no_target = false;
        std::vector<engine::EntityRef> picks;
        // Scratch kept between volleys, so that a volley allocates nothing.
        std::vector<engine::Entity*> targets;
        std::vector<int> drawn;
    };
    auto s = std::make_shared<State>();
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::penetrate, RecordField::cooldown,
               RecordField::cooldownYJH};
    w.count = [&player, s](const LaunchCycle& c) -> std::optional<int> {
        if (!s->made) {
            // Set before the launch, so the gourd is attempted once per rule; if the launch fails,
            // nullopt is returned instead of a volley size.
            s->made = true;
            const Vec3 at = player.entity().position() + Vec3{0.5f, 0.5f, 0.0f};
            auto* h =
                launch<HuluController>(player.world(), player.hulu_template, at, Vec2{0.0f, 1.0f});
            if (!h) return std::nullopt;
            h->target = player.entity().ref();
            h->setPosition(Vec2{0.5f, 0.5f});
            s->hulu = h->entity().ref();
        }
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        s->picks.clear();
        GetInScreenEntity(enemy_list(), player.entity().position().xy(), s->targets);
        // Kept for pause, because an empty screen gives a volley of zero and a different wait from
        // a normal cycle.
        s->no_target = s->targets.empty();
        if (s->no_target) return 0;
        const int size = static_cast<int>(s->targets.size());
        GlobalToolBox::RandomNumber(player.world().random(), 0, size, *n, s->drawn);
        // The raw pointers in targets serve within this call only. Picks keeps refs, since an
        // enemy can die while earlier swords are still leaving.
        for (int i : s->drawn) s->picks.push_back(s->targets[static_cast<std::size_t>(i)]->ref());
        // The size of picks rather than *n, so that each shot index has an entry to read.
        return static_cast<int>(s->picks.size());
    };
    w.fire = [&player, s](LaunchCycle& c) -> std::optional<float> {
        engine::Entity* enemy = s->picks[static_cast<std::size_t>(c.shot)].get();
        if (!enemy) return 0.0f;  // slain before its turn: the next pick at once
        const engine::Entity* hulu = s->hulu.get();
        // Read at each shot, so swords leave from wherever the gourd is now, or from the player if
        // the gourd is gone.
        const Vec3 at = hulu ? hulu->position() : player.entity().position();
        auto* sword =
            launch<Sword4Controller>(player.world(), player.sword_4_template, at, Vec2{0.0f, 1.0f});
        if (!sword) return std::nullopt;
        sword->SetTargetPos(*enemy);
        sword->SetData(c.record, c.level);
        const float wait = *level_value(c.record.cooldownYJH, c.level);
        // Evolved, a cooldownYJH of 0.2 with an intervalBonus of 0.5 leaves 0.1 s between swords.
        return c.level == kEvolvedLevel ? wait * c.slot->intervalBonus : wait;
    };
    w.pause = [s](const LaunchCycle& c) -> std::optional<float> {
        if (!s->no_target) return standard_cooldown(c.record, c.level);
        return *level_value(c.record.cooldown, c.level);
    };
    return w;
}

}  // namespace game
