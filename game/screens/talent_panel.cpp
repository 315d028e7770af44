// The talent panel's card, top to bottom: the title, the bag's grid (five columns of slots),
// the selected talent and the equipped one, each a title and up to three lines, and two rows
// of buttons.
#include "game/screens/talent_panel.h"

#include "engine/ui/fit_text.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "game/meta/talent_controller.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::kGold;
using ui_kit::kInk;
using ui_kit::label;
using ui_kit::node;

constexpr const char* kSlotTemplate = "TalentSlot";
constexpr Vec2 kCardSize{1000.0f, 1800.0f};
constexpr Vec2 kCell{150.0f, 150.0f};
constexpr Vec2 kCellSpacing{12.0f, 12.0f};
constexpr int kColumns = 5;
constexpr int kRows = 5;
constexpr float kNameFont = 40.0f;

}  // namespace

// One slot: the grade's picture over the whole cell, the name over it (wrapped when long),
// the press. The grid gives it the cell's size.
engine::TemplateRef talent_slot_template(World& w) {
    if (engine::TemplateRef t = w.find_template(kSlotTemplate)) return t;
    engine::TemplateRef t = w.create_template(kSlotTemplate);
    Entity& slot = w.prototype(t);
    slot.add<engine::UiRect>(Vec2{}, kCell);
    slot.add<engine::Image>();
    slot.add<engine::Text>("", kNameFont);
    slot.add<engine::FitText>(engine::FitText::Mode::Shrink);  // a name keeps to its cell
    slot.add<engine::Button>();
    slot.add<TalentSlotController>();
    return t;
}

Entity& talent_grid(World& w, const char* name, Entity& card, Vec2 at, int rows) {
    auto span = [](int n, float cell) {
        return static_cast<float>(n) * cell + static_cast<float>(n - 1) * kCellSpacing.x;
    };
    Entity& grid = node(w, name, &card, at, Vec2{span(kColumns, kCell.x), span(rows, kCell.y)});
    auto& layout = grid.add<engine::GridLayout>();
    layout.set_cell_size(kCell);
    layout.set_spacing(kCellSpacing);
    return grid;
}

void lay_out_bag(World& w, Entity& card, TalentBagPanel& bag, const Inventory& weapons,
                 const char* grid_name, Vec2 grid_at, float labels_top) {
    bag.SwordIntro = weapons;
    bag.slotImages = {"talent_grade_0", "talent_grade_1", "talent_grade_2"};
    bag.talentSlotTemplate = talent_slot_template(w);
    bag.slotGrid = talent_grid(w, grid_name, card, grid_at, kRows);

    const auto left = engine::TextAlign::Left;
    const float y = labels_top;
    // Each text starts under its title's line at the largest text size and keeps to its box.
    bag.currentClickTalentTextTitle = &label(w, "currentClickTalentTextTitle", &card, Vec2{0, y},
                                             Vec2{900, 60}, "当前选中天赋：", 44.0f, kGold, left);
    bag.currentClickTalentText =
        &ui_kit::shrink_to_fit(label(w, "currentClickTalentText", &card, Vec2{0, y + 110},
                                     Vec2{900, 140}, "", 40.0f, kInk, left));
    bag.equipTalentTextTitle = &label(w, "equipTalentTextTitle", &card, Vec2{0, y + 220},
                                      Vec2{900, 60}, "当前装备天赋：", 44.0f, kGold, left);
    bag.equipTalentText = &ui_kit::shrink_to_fit(label(
        w, "equipTalentText", &card, Vec2{0, y + 330}, Vec2{900, 140}, "", 40.0f, kInk, left));
}

Entity& build_talent_panel(World& w, Entity& canvas, const Inventory& weapons) {
    Entity* card = nullptr;
    Entity& shown = ui_kit::panel(w, "TalentPanel", &canvas, card, kCardSize);
    shown.set_tag("TalentPanel");
    auto& talents = shown.add<TalentController>();
    label(w, "TalentTitle", card, Vec2{0, -830}, Vec2{900, 90}, "掉落天赋", 64.0f, kGold);
    lay_out_bag(w, *card, talents, weapons, "SlotGrid", Vec2{0, -354}, 110.0f);

    // All gold, which ui_kit captions in dark ink: light text on the red buttons' highlight
    // reads at under 4 : 1.
    using T = TalentController;
    gold_button(w, "EquipButton", *card, Vec2{-220, 590}, "装备", talents, &T::EquipButtonDown);
    gold_button(w, "BreakDownButton", *card, Vec2{220, 590}, "分解", talents, &T::BreakDownTalent);
    talents.againTalentButton = &gold_button(w, "AgainTalentButton", *card, Vec2{-220, 750},
                                             "再来一次", talents, &T::GetTalentAgain);
    gold_button(w, "TalentBackButton", *card, Vec2{220, 750}, "返回主页", talents,
                &T::BackMainMenu);
    return shown;
}

}  // namespace game
