// The main screen's talent card. Equipped view, top to bottom: the title, a grid of three rows
// (twelve weapons), the touched talent's title and lines, then 天赋抽取 and 返回. Ad face: the
// title, today's count and the minutes a draw gives, the bag's grid (five rows), the
// comparison, then 装备 / 分解 and the draw / 返回.
#include "game/screens/main_talent_panel_layout.h"

#include <utility>

#include "engine/ui/ui_rect.h"
#include "game/meta/main_talent_panels.h"
#include "game/screens/talent_panel.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::kGold;
using ui_kit::kInk;
using ui_kit::label;

constexpr Vec2 kCardSize{1000.0f, 1800.0f};
constexpr int kEquippedRows = 3;  // twelve slots, five a row

// A face fills the card; only one is active at a time.
Entity& face(World& w, const char* name, Entity& card) {
    Entity& e = ui_kit::node(w, name, &card, Vec2{}, kCardSize);
    e.set_tag(name);
    return e;
}

MyTalentPanlController& equipped_view(World& w, Entity& card, MyTalentPanelMain& main,
                                      std::function<void()> on_back) {
    Entity& view = face(w, "MyTalentPanel", card);
    auto& mine = view.add<MyTalentPanlController>();
    mine.slotImages = {"talent_grade_0", "talent_grade_1", "talent_grade_2"};
    mine.talentSlotTemplate = talent_slot_template(w);
    label(w, "MyTalentTitle", &view, Vec2{0, -830}, Vec2{900, 90}, "我的天赋", 64.0f, kGold);
    Entity& grid = talent_grid(w, "MyTalentGrid", view, Vec2{0, -530}, kEquippedRows);
    grid.set_tag("MyTalentGrid");
    mine.slotGrid = grid;
    const auto left = engine::TextAlign::Left;
    mine.currentClickTalentTextTitle = &label(w, "MyTalentClickTitle", &view, Vec2{0, -200},
                                              Vec2{900, 60}, "当前选中天赋：", 44.0f, kGold, left);
    // Under the title's line at the largest text size, keeping to its box.
    mine.currentClickTalentText = &ui_kit::shrink_to_fit(
        label(w, "MyTalentClickText", &view, Vec2{0, -90}, Vec2{900, 140}, "", 40.0f, kInk, left));
    gold_button(w, "TalentPanelADButton", view, Vec2{-220, 750}, "天赋抽取", main,
                &MyTalentPanelMain::TalentPanelADButtonDown);
    engine::Button& back =
        ui_kit::button(w, "MyTalentBackButton", &view, Vec2{220, 750}, "返回", "ui_button_gold");
    back.on_click(std::move(on_back));
    return mine;
}

GetTalentByAd& ad_face(World& w, Entity& card, const Inventory& weapons) {
    Entity& adFace = face(w, "MyTalentPanelAD", card);
    auto& draws = adFace.add<GetTalentByAd>();
    label(w, "MyTalentADTitle", &adFace, Vec2{0, -830}, Vec2{900, 90}, "天赋抽取", 64.0f, kGold);
    draws.canGetNumText =
        &label(w, "canGetNumText", &adFace, Vec2{0, -745}, Vec2{900, 60}, "", 44.0f, kInk);
    draws.endlessSurviveTimeText =
        &label(w, "endlessSurviveTimeText", &adFace, Vec2{0, -685}, Vec2{900, 60}, "", 40.0f, kInk);
    lay_out_bag(w, adFace, draws, weapons, "MyTalentADGrid", Vec2{0, -255}, 200.0f);
    if (Entity* grid = draws.slotGrid.get()) grid->set_tag("MyTalentADGrid");

    using T = GetTalentByAd;
    gold_button(w, "ADEquipButton", adFace, Vec2{-220, 665}, "装备", draws, &T::EquipButtonDown);
    gold_button(w, "ADBreakDownButton", adFace, Vec2{220, 665}, "分解", draws, &T::BreakDownTalent);
    draws.againTalentButton = &gold_button(w, "againTalentButton", adFace, Vec2{-220, 815},
                                           "观看视频抽取", draws, &T::GetTalentAgain);
    // The checked back: a bag the draw was counted for is never hidden.
    gold_button(w, "ADBackButton", adFace, Vec2{220, 815}, "返回", draws,
                &T::TalentPanelADBackButtonDown);
    adFace.set_active(false);
    return draws;
}

}  // namespace

Entity& build_main_talent_panel(World& w, Entity& canvas, const Inventory& weapons,
                                std::function<void()> on_back) {
    Entity* card = nullptr;
    Entity& shown = ui_kit::panel(w, "MyTalentPanelMain", &canvas, card, kCardSize);
    auto& main = shown.add<MyTalentPanelMain>();
    MyTalentPanlController& mine = equipped_view(w, *card, main, std::move(on_back));
    GetTalentByAd& draws = ad_face(w, *card, weapons);
    draws.talentPanel = mine.entity();
    main.talentPanel = mine.entity();
    main.talentPanelAd = draws.entity();
    return shown;
}

}  // namespace game
