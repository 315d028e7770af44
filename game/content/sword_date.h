// game/weapons: the weapon and buff records, the equipped talents the weapons read, the
// loader of content/weapons.json, and the launch frame every weapon's routine runs in.
//
// Purpose: SwordDate is the authored record of one weapon (levels 0-4) or one buff (levels
// 0-2); Inventory is an ordered list of them. The weapon list has weapon N at entry N, the
// buff list buff 100 + k at entry k.
// Dependencies: none beyond the standard library (the loader adds nlohmann-json).
// Limitations: plain data; the loader is what guarantees the array lengths and pairings, so
// code reading a record still bounds-checks a level it did not get from the offer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace game {

struct SwordDate {
    std::string swordName;
    std::string sprite;                    // icon; nothing reads it in play
    std::vector<std::string> Introducion;  // card text by the level it takes the record to
    std::vector<int> num;                  // projectiles (or volleys) per launch cycle
    std::vector<float> hit;                // damage of one hit
    std::vector<int> penetrate;            // pierce limit
    std::vector<float> speed;
    std::vector<float> holdTime;     // projectile lifetime, seconds
    std::vector<float> length;       // authored but unread
    std::vector<float> cooldown;     // pause at the end of a launch cycle, seconds
    std::vector<float> range;        // size factor, or a radius
    std::vector<float> cooldownYJH;  // interval between launches within one cycle, seconds
    int No_DaPei = 0;                // pairing: buff of a weapon, weapon of a buff
    int No = 0;                      // weapon 0..11, buff 100..111, extra 200+
    std::vector<float> buff;         // buffs only: the value set at each level
};

struct Inventory {
    std::vector<SwordDate> SwrodIntroduction;

    // Entry i, or null past the end (or before it).
    const SwordDate* at(int i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= SwrodIntroduction.size()) return nullptr;
        return &SwrodIntroduction[static_cast<std::size_t>(i)];
    }
};

// Entry i of a per-level array, or null when the record has no such level.
template <typename T>
const T* level_value(const std::vector<T>& values, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= values.size()) return nullptr;
    return &values[static_cast<std::size_t>(i)];
}

}  // namespace game
