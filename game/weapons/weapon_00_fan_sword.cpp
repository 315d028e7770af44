/*
 * Builds the fan sword's template and describes its launch as the record fields it reads plus a
 * callback that fires one sword. The callback places the sword at the player, turned by its place
 * in the fan, then hands it the target and the stats. All swords steer for the same point, so the
 * fan opens and closes again.
 */
#include "game/weapons/weapon_00_fan_sword.h"

#include "engine/scene/entity.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword_contorller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

float fan_angle(int n, int i) {
    // The integer division centres the fan: n = 3 gives -35, 0 and 35, while n = 4 starts at -70
    // and the 17.5 added below makes it -52.5, -17.5, 17.5 and 52.5.
    const float a = static_cast<float>((n / 2) * -35 + 35 * i);
    return n % 2 == 1 ? a : a + 17.5f;
}

engine::TemplateRef sword_0_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword0Template, [](engine::Entity& e) {
        weapon_kit::sword_parts(e, "weapon_sword_0", {0.16f, 0.7f}, {0.55f, 0.85f, 1.0f, 0.6f},
                                0.25f);
        e.add<SwordContorller>();
    });
}

WeaponLaunch LaunchSword_0(PlayerController& player) {
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::penetrate, RecordField::holdTime,
               RecordField::cooldown};
    w.fire = [&player](LaunchCycle& c) -> std::optional<float> {
        const Vec3 at = player.entity().position();
        const Vec2 look = player.LookDirection();
        const Vec3 target{at.xy() + look * 4.0f, at.z};
        auto* s = launch<SwordContorller>(player.world(), player.sword_0, at,
                                          engine::rotate(look, fan_angle(c.count, c.shot)));
        if (!s) return std::nullopt;
        s->SetTargetPos(target);
        s->SetData(c.record, c.level);
        // Tied to the first shot, so a fan sounds once however many swords it has.
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kFanClip);
        return 0.0f;  // the whole fan leaves at once
    };
    return w;
}

}  // namespace game
