/*
 * Shows the owned weapons and buffs in two rows of slots that already exist. Each Show refills
 * both rows from the front and hides what is left over, so nothing has to be remembered between
 * calls, and on_create hides every slot so that the bar starts empty.
 */
#include "game/player/build_bar.h"

#include "engine/scene/entity.h"

namespace game {

std::string icon_of(const SwordDate& record) {
    return "icon_" + record.sprite;
}

std::string level_name(int level_index) {
    return std::to_string(level_index + 1);
}

namespace {

// The counter moves only when an item takes a slot, so an unknown record leaves no gap in the row.
void fill(std::vector<BuildBar::Slot>& row, std::size_t& used, const SwordDate* record, int level) {
    if (!record || used >= row.size()) return;
    BuildBar::Slot& slot = row[used++];
    if (slot.icon) slot.icon->set_sprite(icon_of(*record));
    if (slot.level) slot.level->set_text(level_name(level));
    if (engine::Entity* e = slot.root.get()) e->set_active(true);
}

void hide_from(std::vector<BuildBar::Slot>& row, std::size_t used) {
    for (std::size_t i = used; i < row.size(); ++i) {
        if (engine::Entity* e = row[i].root.get()) e->set_active(false);
    }
}

}  // namespace

void BuildBar::on_create() {
    hide_from(weaponSlots, 0);
    hide_from(buffSlots, 0);
}

void BuildBar::Show(const SkillLevels& owned, const Inventory& weapons, const Inventory& buffs) {
    std::size_t w = 0;
    std::size_t b = 0;
    for (const auto& [No, level] : owned) {
        if (No < 100) {
            fill(weaponSlots, w, weapons.at(No), level);
        } else if (No < 200) {
            // Buff numbers start at 100 while their inventory starts at 0: buff 103 is record 3.
            // Numbers from 200 on get no slot.
            fill(buffSlots, b, buffs.at(No - 100), level);
        }
    }
    hide_from(weaponSlots, w);
    hide_from(buffSlots, b);
}

std::vector<std::string> BuildBar::shown(const std::vector<Slot>& row) const {
    std::vector<std::string> out;
    for (const Slot& s : row) {
        const engine::Entity* e = s.root.get();
        // Hidden slots keep their old icon and text, so they must be skipped here.
        if (!e || !e->active_self()) continue;
        out.push_back((s.icon ? s.icon->sprite() : std::string()) + " " +
                      (s.level ? s.level->text() : std::string()));
    }
    return out;
}

}  // namespace game
