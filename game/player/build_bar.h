// game/player: the build bar along the bottom edge of a battle - every weapon and buff the run
// owns, as its icon with its level, weapons in one row and buffs in the row above, each in the
// order first taken. The player refreshes it whenever a card changes what it owns.
//
// Dependencies: engine ui widgets; the weapon records (game/content) for the icons.
// Limitations: the screen builder makes the slots; items past the last slot of a row are not
// shown (a row holds all twelve of its kind, so none are lost in play).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/widgets.h"
#include "game/content/sword_date.h"
#include "game/player/skill_levels.h"

namespace game {

// The icon sprite of a weapon, buff or filler record: "icon_" + its sprite.
std::string icon_of(const SwordDate& record);
// A level index as the player reads it: 0 is level 1.
std::string level_name(int level_index);

class BuildBar : public engine::Cloneable<BuildBar> {
public:
    struct Slot {
        engine::EntityRef root;  // shown while the slot holds an item
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Text> level;
    };
    std::vector<Slot> weaponSlots;  // left to right
    std::vector<Slot> buffSlots;

    // Fills the rows from what the run owns (weapons below 100, buffs 100-199).
    void Show(const SkillLevels& owned, const Inventory& weapons, const Inventory& buffs);

    // What a row shows, left to right, as "icon level" pairs; for tools and tests.
    std::vector<std::string> shown(const std::vector<Slot>& row) const;

private:
    void on_create() override;
};

}  // namespace game
