/*
 * Defines the ring sword's template and a rule that builds the ring one shot at a time, all with
 * no wait between them. Each sword starts above the player and is turned about the player by its
 * share of the circle.
 */
#include "game/weapons/weapon_09_spiral_ring.h"

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword10_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::TemplateRef sword_10_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword10Template, [](engine::Entity& e) {
        weapon_kit::blade(e, "weapon_sword_10", {0.16f, 0.6f});
        e.add<Sword10Controller>();
    });
}

WeaponLaunch LaunchSword_9(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::speed, RecordField::holdTime,
               RecordField::cooldown};
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const Vec3 centre = player.entity().position();
        auto* s = launch<Sword10Controller>(player.world(), player.sword_10,
                                            centre + Vec3{0.0f, 1.0f, 0.0f}, Vec2{1.0f, 0.0f});
        if (!s) return std::nullopt;
        // Negative angles turn clockwise. With four swords, shot 1 turns by -90 degrees, from
        // above the player to the right. The heading turns along with the position, so each sword
        // starts at right angles to its radius.
        const float turn = (-360.0f / static_cast<float>(c.count)) * static_cast<float>(c.shot);
        s->entity().rotate_around(centre.xy(), turn);
        // A fixed point, not a ref to the player, so the ring's centre stays where the volley was
        // launched.
        s->SetTargetPos(centre);
        s->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kRingClip);
        return 0.0f;
    };
    return w;
}

}  // namespace game
