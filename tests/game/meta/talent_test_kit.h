// What the talent panels' tests make and check alike: a talent whose lines show where it went,
// and the talent file as the fake files service holds it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/headless/memory_files.h"
#include "game/content/sword_date.h"
#include "game/core/global_tool_box.h"
#include "game/core/talent_data.h"
#include "game/meta/talent_file.h"
#include "game/meta/talent_generator.h"

namespace test {

// A talent as the generator makes one, its lines named after it ("一3-2" ...).
inline game::TalentData made_talent(const game::Inventory& weapons, int weapon, int grade,
                                    float damage = 1.2f) {
    game::TalentData t;
    t.index = weapon;
    t.TalentName = weapons.at(weapon)->swordName;
    t.level = grade;
    t.sprite = "talent_grade_" + std::to_string(grade);
    t.textColor = game::kTalentTextColors[static_cast<std::size_t>(grade)];
    t.damageBonus = damage;
    t.numBonus = grade;
    const std::string tag = std::to_string(weapon) + "-" + std::to_string(grade);
    t.Introducion = {"一" + tag, "二" + tag, "三" + tag};
    return t;
}

// The talent file's text, or null when there is none.
inline const std::string* saved_talent_file(const engine::MemoryFiles& files) {
    const auto& all = files.contents();
    auto it = all.find(std::string(game::kTalentFileName));
    return it == all.end() ? nullptr : &it->second;
}

// The file holds exactly what is equipped now.
inline void expect_talents_saved(const engine::MemoryFiles& files) {
    const std::string* file = saved_talent_file(files);
    ASSERT_NE(file, nullptr) << "no talent file";
    EXPECT_EQ(*file, game::talent_file_text(game::GlobalToolBox::talentInventory));
}

}  // namespace test
