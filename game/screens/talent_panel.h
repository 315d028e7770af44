// game/screens: the endless stage's end-of-run talent panel.
//
// Purpose: build_talent_panel makes the hidden panel tagged "TalentPanel" on a canvas: a
// dimmed backdrop that takes every press, a card with the bag's grid, the comparison of the
// selected talent with the weapon's equipped one, and the buttons 装备 (equip), 分解 (break
// the bag down), 再来一次 (a second bag for a video) and 返回主页 (back), bound to its
// TalentController. The slot template ("TalentSlot") is made once per World.
// Dependencies: engine scene/ui; TalentController (meta); the ui_kit pieces.
// Limitations: the caller shows it (GameUIController::talentPanel, at game over) and owns the
// canvas; the panel has room for 25 slots of the normal size and 36 of the small size.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "game/content/sword_date.h"
#include "game/meta/talent_controller.h"
#include "game/screens/ui_kit.h"

namespace game {

engine::Entity& build_talent_panel(engine::World& w, engine::Entity& canvas,
                                   const Inventory& weapons);

// The slot every talent grid is made of ("TalentSlot"), made once per World.
engine::TemplateRef talent_slot_template(engine::World& w);
// What a bag panel's layout shares: the weapons, pictures and slot template set on `bag`,
// its grid `grid_name` of five by five slots centred at `grid_at`, and the four comparison
// labels from `labels_top` down (405 high).
void lay_out_bag(engine::World& w, engine::Entity& card, TalentBagPanel& bag,
                 const Inventory& weapons, const char* grid_name, engine::Vec2 grid_at,
                 float labels_top);
// A grid of five columns and `rows` rows of normal slots at `at` on `card`.
engine::Entity& talent_grid(engine::World& w, const char* name, engine::Entity& card,
                            engine::Vec2 at, int rows);

// A gold button (dark caption) on `card` whose press calls `op` on `target` while it lives.
template <class T, class Op>
engine::Button& gold_button(engine::World& w, const char* name, engine::Entity& card,
                            engine::Vec2 at, const char* caption, T& target, Op op) {
    engine::Button& b = ui_kit::button(w, name, &card, at, caption, "ui_button_gold");
    engine::Ref<T> self(target);
    b.on_click([self, op] {
        if (self) (self.get()->*op)();
    });
    return b;
}

}  // namespace game
