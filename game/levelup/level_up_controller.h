// game/levelup: the level-up offer on the entity tagged "LevelUpPanel".
//
// Purpose: holds what the run has taken (item number -> level index, in the order first
// taken), the weapon and buff records the offer draws from, and the re-roll and pick-two
// counters that the ad broker refills.
// Dependencies: engine scene/ui; GlobalToolBox and the player for global suction.
// Limitations: for now the offer itself is not drawn: LevelUp() and ReSetNum() do nothing, so
// a run goes on without pausing for cards. The records carry only what the offer and the
// pause panel read; the full weapon record comes with the weapons.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"

namespace game {

// One weapon or buff record, as far as the offer and the menus read it.
struct SwordDate {
    std::string swordName;
    std::vector<std::string> Introducion;  // card text by level taken to
    int No_DaPei = 0;                      // pairing: buff of a weapon, weapon of a buff
    int No = 0;                            // weapon 0..11, buff 100..111, extra 200+
};

struct Inventory {
    std::vector<SwordDate> SwrodIntroduction;

    // Entry i, or null past the end (or before it).
    const SwordDate* at(int i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= SwrodIntroduction.size()) return nullptr;
        return &SwrodIntroduction[static_cast<std::size_t>(i)];
    }
};

// Item number -> level index, enumerated in the order the items were first taken.
class SkillLevels {
public:
    using Entry = std::pair<int, int>;

    bool contains(int No) const { return find(No) != nullptr; }
    // The level of No, or -1 when it is not owned.
    int level_of(int No) const {
        const Entry* e = find(No);
        return e ? e->second : -1;
    }
    // Adds No at level 0, or raises it by one; returns the new level.
    int take(int No) {
        for (Entry& e : entries_) {
            if (e.first == No) return ++e.second;
        }
        entries_.emplace_back(No, 0);
        return 0;
    }
    void set(int No, int level) {
        for (Entry& e : entries_) {
            if (e.first == No) {
                e.second = level;
                return;
            }
        }
        entries_.emplace_back(No, level);
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    const Entry* find(int No) const {
        for (const Entry& e : entries_) {
            if (e.first == No) return &e;
        }
        return nullptr;
    }
    std::vector<Entry> entries_;
};

class LevelUpController : public engine::Cloneable<LevelUpController> {
public:
    engine::EntityRef levelUpPanel;
    std::array<engine::Ref<engine::Button>, 3> skillButton;
    std::vector<engine::Ref<engine::Button>> AdActionButton;  // 0 re-roll, 2 global suction
    std::array<engine::Ref<engine::Text>, 3> titles;
    std::array<engine::Ref<engine::Text>, 3> content;
    std::vector<engine::Ref<engine::Text>> adText;  // 0 re-rolls left, 1 pick-two uses left
    std::array<engine::Ref<engine::Text>, 3> dpText;
    Inventory SwordIntro;     // weapon k at position k
    Inventory buffInventory;  // buff 100 + k at position k
    SwordDate bloodData;      // filler card
    std::vector<SwordDate> levelUpList;
    SkillLevels mySkills;
    std::vector<SwordDate> mySkillsData;
    std::vector<SwordDate> myBuffsData;
    std::vector<int> skill;
    int reSelectNum = 3;
    int selectTwoNum = 1;
    bool isAdYes = true;

    // Draws and shows a new offer. Not drawn yet: does nothing.
    void LevelUp();
    // The every-20-levels top-up of the endless and boss stages. Not yet: does nothing.
    void ReSetNum();
    // Reward of the global-suction ad: every gem flies in, the player heals, the offer closes.
    void GlobalSuctionADCallBack();

    // Writes text into adText[i], when the layout has that label.
    void ShowAdText(std::size_t i, std::string text);

private:
    void on_create() override;
};

}  // namespace game
