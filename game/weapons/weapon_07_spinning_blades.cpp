/*
 * Defines the spinning blade's template and a rule that places blades at random screen points. For
 * the evolved weapon, count doubles the volley and fire treats the shots as pairs: an even shot
 * draws a point and the odd one after it reuses that point. The point lives in shared storage
 * because the two blades come from separate calls of fire.
 */
#include "game/weapons/weapon_07_spinning_blades.h"

#include <memory>

#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"
#include "game/weapons/sword8_controller.h"
#include "game/weapons/weapon_sound.h"
#include "game/weapons/weapon_template_kit.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::TemplateRef sword_8_template(engine::World& world) {
    return weapon_kit::ensure(world, kSword8Template, [](engine::Entity& e) {
        e.set_layer(layers::kWeapon);
        e.add<engine::SpriteRenderer>("weapon_sword_8").set_sort_order(weapon_kit::kWeaponOrder);
        e.add<engine::CircleShape>(0.45f);
        weapon_kit::add_trail(e, {1.0f, 0.55f, 0.3f, 0.5f}, 0.2f, 0.1f);
        e.add<Sword8Controller>();
    });
}

WeaponLaunch LaunchSword_7(PlayerController& player) {
    // The point of the blade just made, for the evolved second blade.
    auto point = std::make_shared<Vec2>();
    WeaponLaunch w;
    w.reads = {RecordField::num, RecordField::hit, RecordField::holdTime, RecordField::cooldown,
               RecordField::range};
    w.count = [](const LaunchCycle& c) -> std::optional<int> {
        const std::optional<int> n = volley_count(c.record, c.level, *c.slot);
        if (!n) return std::nullopt;
        // Three blades become six shots, that is three points with two blades each.
        return c.level == kEvolvedLevel ? *n * 2 : *n;
    };
    w.fire = [&player, point](LaunchCycle& c) -> std::optional<float> {
        const bool second = c.level == kEvolvedLevel && c.shot % 2 == 1;
        // Below the evolved level, each shot draws its own point.
        if (!second) *point = GlobalToolBox::getRandomPointInScreen(player.world().random());
        // The random point has only x and y, so the depth comes from the player.
        const float z = player.entity().position().z;
        auto* b = launch<Sword8Controller>(player.world(), player.sword_8, Vec3{*point, z});
        if (!b) return std::nullopt;
        b->SetData(c.record, c.level);
        if (c.shot == 0) play_volley_sound(player.entity(), c.No, kBladeClip);
        // The wait falls inside a pair, not between pairs. With two pairs the blades appear at 0,
        // 0.36, 0.36 and 0.72 s, the second pair starting as the first completes.
        return c.level == kEvolvedLevel && !second ? 0.36f : 0.0f;
    };
    w.pause = [](const LaunchCycle& c) -> std::optional<float> {
        return *level_value(c.record.cooldown, c.level) + *level_value(c.record.holdTime, c.level);
    };
    return w;
}

}  // namespace game
