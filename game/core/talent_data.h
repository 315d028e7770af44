// game/core: the talent record and the equipped-talent list.
//
// Purpose: TalentData is one talent record; MyTalentInventory the twelve equipped slots, slot
// N belonging to weapon N. A slot with the defaults below changes nothing. The process has one
// list (GlobalToolBox::talentInventory), which the weapons read and the talent screens change.
// Dependencies: engine/core/math (the grade colour).
// Limitations: plain data. Rolling, the bag, equipping and the talent file belong to the
// talent screens; the weapons never look at `level`, only at the bonus fields.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace game {

inline constexpr int kTalentSlots = 12;  // one per weapon

struct TalentData {
    int index = 0;  // weapon number
    std::string TalentName;
    int level = 0;  // grade 0..2; -1 marks an empty slot
    std::string sprite;
    engine::Color textColor{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::string> Introducion;
    float damageBonus = 1.0f;
    int numBonus = 0;  // extra projectiles, one more per weapon level until reached
    float speedBonus = 1.0f;
    float holdTimeBonus = 1.0f;
    float rangeBonus = 1.0f;
    float cooldownBonus = 1.0f;
    float intervalBonus = 1.0f;
    float probability = 0.0f;
    float numBonusPer = 1.0f;
};

struct MyTalentInventory {
    std::vector<TalentData> talentDatas;

    // Slot i, or null past the end (or before it).
    const TalentData* at(int i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= talentDatas.size()) return nullptr;
        return &talentDatas[static_cast<std::size_t>(i)];
    }
};

// An empty slot N: level -1, neutral bonus values, index N.
inline TalentData empty_talent_slot(int N) {
    TalentData t;
    t.index = N;
    t.level = -1;
    return t;
}

}  // namespace game
