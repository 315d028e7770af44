// The talent panel's card, top to bottom: the title, the bag's grid (five columns of slots),
// the selected talent and the equipped one, each a title and up to three lines, and two rows
// of buttons.
#include "game/screens/talent_panel.h"

#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "game/meta/talent_controller.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::button;
using ui_kit::kGold;
using ui_kit::kInk;
using ui_kit::label;
using ui_kit::node;

constexpr const char* kSlotTemplate = "TalentSlot";
constexpr Vec2 kCardSize{1000.0f, 1800.0f};
constexpr Vec2 kCell{150.0f, 150.0f};
constexpr Vec2 kCellSpacing{12.0f, 12.0f};
// Five cells and their four gaps wide, five rows high.
constexpr Vec2 kGridSize{5.0f * 150.0f + 4.0f * 12.0f, 5.0f * 150.0f + 4.0f * 12.0f};
constexpr float kNameFont = 40.0f;

// One slot: the grade's picture over the whole cell, the name over it (wrapped when long),
// the press. The grid gives it the cell's size.
engine::TemplateRef slot_template(World& w) {
    if (engine::TemplateRef t = w.find_template(kSlotTemplate)) return t;
    engine::TemplateRef t = w.create_template(kSlotTemplate);
    Entity& slot = w.prototype(t);
    slot.add<engine::UiRect>(Vec2{}, kCell);
    slot.add<engine::Image>();
    slot.add<engine::Text>("", kNameFont);
    slot.add<engine::Button>();
    slot.add<TalentSlotController>();
    return t;
}

}  // namespace

Entity& build_talent_panel(World& w, Entity& canvas, const Inventory& weapons) {
    Entity* card = nullptr;
    Entity& shown = ui_kit::panel(w, "TalentPanel", &canvas, card, kCardSize);
    shown.set_tag("TalentPanel");
    auto& talents = shown.add<TalentController>();
    talents.SwordIntro = weapons;
    talents.slotImages = {"talent_grade_0", "talent_grade_1", "talent_grade_2"};
    talents.talentSlotTemplate = slot_template(w);

    label(w, "TalentTitle", card, Vec2{0, -830}, Vec2{900, 90}, "掉落天赋", 64.0f, kGold);
    Entity& grid = node(w, "SlotGrid", card, Vec2{0, -354}, kGridSize);
    auto& layout = grid.add<engine::GridLayout>();
    layout.set_cell_size(kCell);
    layout.set_spacing(kCellSpacing);
    talents.slotGrid = grid;

    const auto left = engine::TextAlign::Left;
    talents.currentClickTalentTextTitle =
        &label(w, "currentClickTalentTextTitle", card, Vec2{0, 110}, Vec2{900, 60},
               "当前选中天赋：", 44.0f, kGold, left);
    talents.currentClickTalentText = &label(w, "currentClickTalentText", card, Vec2{0, 215},
                                            Vec2{900, 150}, "", 40.0f, kInk, left);
    talents.equipTalentTextTitle = &label(w, "equipTalentTextTitle", card, Vec2{0, 320},
                                          Vec2{900, 60}, "当前装备天赋：", 44.0f, kGold, left);
    talents.equipTalentText =
        &label(w, "equipTalentText", card, Vec2{0, 425}, Vec2{900, 150}, "", 40.0f, kInk, left);

    engine::Ref<TalentController> self(talents);
    auto bind = [self](engine::Button& b, void (TalentController::*op)()) {
        b.on_click([self, op] {
            if (self) (self.get()->*op)();
        });
    };
    // All gold, which ui_kit captions in dark ink: light text on the red buttons' highlight
    // reads at under 4 : 1.
    auto gold = [&](const char* name, Vec2 at, const char* caption) -> engine::Button& {
        return button(w, name, card, at, caption, "ui_button_gold");
    };
    bind(gold("EquipButton", Vec2{-220, 590}, "装备"), &TalentController::EquipButtonDown);
    bind(gold("BreakDownButton", Vec2{220, 590}, "分解"), &TalentController::BreakDownTalent);
    auto& again = gold("AgainTalentButton", Vec2{-220, 750}, "再来一次");
    bind(again, &TalentController::GetTalentAgain);
    talents.againTalentButton = &again;
    bind(gold("TalentBackButton", Vec2{220, 750}, "返回主页"), &TalentController::BackMainMenu);
    return shown;
}

}  // namespace game
