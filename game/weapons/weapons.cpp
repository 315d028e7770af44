/*
 * Equips a player with the weapons and maps weapon numbers to launch rules and clips. arm_player
 * fills the player's template fields from the player's own World, then asks weapon_rule for each
 * number's rule and plugs it in. The number is the shared key: the switch, the clip table and the
 * plug loop must agree on it.
 */
#include "game/weapons/weapons.h"

#include <array>

#include "game/player/player_controller.h"
#include "game/weapons/weapon_00_fan_sword.h"
#include "game/weapons/weapon_01_orbit_sword.h"
#include "game/weapons/weapon_02_widening_wave.h"
#include "game/weapons/weapon_03_gourd_swords.h"
#include "game/weapons/weapon_04_area_burst.h"
#include "game/weapons/weapon_05_bouncing_swords.h"
#include "game/weapons/weapon_06_falling_swords.h"
#include "game/weapons/weapon_07_spinning_blades.h"
#include "game/weapons/weapon_08_corner_swords.h"
#include "game/weapons/weapon_09_spiral_ring.h"
#include "game/weapons/weapon_10_aimed_swords.h"
#include "game/weapons/weapon_11_rain_gourd.h"

namespace game {
namespace {

// Position is the weapon number. A thirteenth entry would not compile, but a missing one would
// silently leave the tail empty.
constexpr std::array<std::string_view, kWeaponKinds> kVolleyClips = {
    kFanClip, kOrbitClip, kWaveClip,   "",        kBurstClip, kBounceClip,
    "",       kBladeClip, kCornerClip, kRingClip, kAimedClip, kRainClip,
};

}  // namespace

void arm_player(PlayerController& player) {
    engine::World& w = player.world();
    // Templates come before the rules, so a rule builder that reads a field finds it set. The
    // numbers in the field names are not weapon numbers: there is a sword_12, while weapons stop
    // at 11.
    player.sword_0 = sword_0_template(w);
    player.sword_3 = sword_3_template(w);
    player.sword_6 = sword_6_template(w);
    player.hulu_template = hulu_template(w);
    player.sword_4_template = sword_4_template(w);
    player.szjq = szjq_template(w);
    player.sword_5 = sword_5_template(w);
    player.sword_2 = sword_2_template(w);
    player.sword_8 = sword_8_template(w);
    player.sword_9 = sword_9_template(w);
    player.sword_10 = sword_10_template(w);
    player.sword_11 = sword_11_template(w);
    player.hulu_template_2 = hulu_template_2(w);
    player.sword_12 = sword_12_template(w);

    // Runs 0 to 11, and weapon_rule has a case for each, so no empty rule is plugged in.
    for (int No = 0; No < kWeaponKinds; ++No) plug_weapon(player, No, weapon_rule(player, No));
}

WeaponLaunch weapon_rule(PlayerController& player, int No) {
    switch (No) {
        case 0:
            return LaunchSword_0(player);
        case 1:
            return LaunchSword_1(player);
        case 2:
            return LaunchSword_2(player);
        case 3:
            return LaunchSword_3(player);
        case 4:
            return LaunchSword_4(player);
        case 5:
            return LaunchSword_5(player);
        case 6:
            return LaunchSword_6(player);
        case 7:
            return LaunchSword_7(player);
        case 8:
            return LaunchSword_8(player);
        case 9:
            return LaunchSword_9(player);
        case 10:
            return LaunchSword_10(player);
        // The one rule that takes an offset besides the player: zero across, kBelowGourd along y.
        case 11:
            return LaunchSword_11(player, engine::Vec2{0.0f, kBelowGourd});
        default:
            return {};
    }
}

std::string_view volley_clip(int No) {
    // Numbers such as -1 and 12 stop here, before the cast to an unsigned index.
    if (No < 0 || No >= kWeaponKinds) return {};
    return kVolleyClips[static_cast<std::size_t>(No)];
}

}  // namespace game
