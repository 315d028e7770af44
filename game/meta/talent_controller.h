// game/meta: the endless stage's end-of-run talents: the bag the run drops and its slots.
//
// Purpose: TalentController sits on the panel tagged "TalentPanel", which game over shows with
// the time scale at 0. The first time it is shown it rolls a bag of one talent per minute
// survived; the player picks a slot to compare it with the weapon's equipped talent, equips
// it (an equipped one goes back into the bag in its place), breaks the whole bag down into
// spirit energy, may watch one video for a second bag, and leaves once the bag is empty.
// TalentSlotController is one slot of the bag's grid, made from the panel's slot template.
// Dependencies: TalentGenerator and the talent file (meta); GlobalToolBox (the equipped list,
// the run's time, toasts), spirit energy (core); the ad broker (ads), whose video for ad 5
// pays through the TalentAdReward role; the weapon records (content).
// Limitations: the layout (game/screens/talent_panel.h) makes the entities and binds the
// buttons; the controller binds none. The bag lives only as long as the panel: it is never
// saved, so what is left in it when the process ends is lost, never duplicated.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/sword_date.h"
#include "game/core/talent_data.h"
#include "game/meta/talent_generator.h"

namespace game {

// The lines a panel shows for a talent of grade g: the first g + 1 of its three.
std::string talent_description(const TalentData& t);

// Spirit energy a talent of this grade breaks down into.
int break_down_value(int level);

class TalentController : public engine::Cloneable<TalentController>, public TalentAdReward {
public:
    static constexpr int kExtraBagAd = 5;

    engine::TemplateRef talentSlotTemplate;
    engine::EntityRef slotGrid;  // carries the GridLayout; the slots are its children
    Inventory SwordIntro;
    std::array<std::string, kTalentGrades> slotImages;
    engine::Ref<engine::Text> equipTalentText;
    engine::Ref<engine::Text> currentClickTalentText;
    engine::Ref<engine::Text> equipTalentTextTitle;
    engine::Ref<engine::Text> currentClickTalentTextTitle;
    engine::Ref<engine::Button> againTalentButton;
    int currentClickTalentNum = -1;  // position in the bag, -1 for none

    // A fresh bag for this run's minutes, shown.
    void ShowTalentPanel();
    // The slots made again from the bag as it is.
    void ReShowTalentPanel();
    void TalentComparisonShow();
    void ReSetNoSelected();
    void EquipButtonDown();
    // Swaps the two records' contents; `d2` is the selected bag entry.
    void ExchangeTalentData(TalentData& d1, TalentData& d2);
    void BreakDownTalent();
    void GetTalentAgain();
    void GetTalentAgainCallBack() override;
    void BackMainMenu();
    void SaveTalentData();

    // Shows `bag` in place of the current one (the generated bag, or a given one).
    void ShowBag(std::vector<TalentData> bag);
    const std::vector<TalentData>& bag() const { return myTalentList; }
    // This run's whole minutes, which size the bag.
    static int RunMinutes();

private:
    void on_create() override;
    void on_show() override;

    TalentData* selected();

    std::array<engine::Color, kTalentGrades> textColors{};
    std::vector<TalentData> myTalentList;
    bool bagRolled = false;
};

class TalentSlotController : public engine::Cloneable<TalentSlotController> {
public:
    TalentData talentData;
    engine::Ref<engine::Image> slotImage;
    engine::Ref<engine::Text> slotName;
    int numInList = -1;

    void TalentClick();

private:
    // Finds its picture and name on its own entity and binds its button, as a copy of the
    // slot template must.
    void on_create() override;
};

}  // namespace game
