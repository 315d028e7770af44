// game/meta: the endless stage's end-of-run talents: the bag the run drops and its slots.
//
// Purpose: TalentController sits on the panel tagged "TalentPanel", which game over shows with
// the time scale at 0. The first time it is shown it rolls a bag of one talent per minute
// survived; the player picks a slot to compare it with the weapon's equipped talent, equips
// it (an equipped one goes back into the bag in its place), breaks the whole bag down into
// spirit energy, may watch one video for a second bag, and leaves once the bag is empty.
// TalentSlotController is one slot of the bag's grid, made from the panel's slot template; on
// the main screen it answers to the panels of main_talent_panels.h. TalentBagPanel is what
// this panel shares with the main screen's ad draw.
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

class TalentSlotController;

// The lines a panel shows for a talent of grade g: the first g + 1 of its three.
std::string talent_description(const TalentData& t);

// Spirit energy a talent of this grade breaks down into.
int break_down_value(int level);

// A slot for `t` from `slot_template` at the end of `grid`: the grade's picture, the name in
// the grade's colour. Null when the template makes no slot.
TalentSlotController* add_talent_slot(engine::World& w, const engine::TemplateRef& slot_template,
                                      engine::Entity& grid, const TalentData& t,
                                      const std::array<std::string, kTalentGrades>& slotImages);
// Destroys every slot of `grid`.
void clear_talent_grid(engine::World& w, engine::Entity& grid);

// What every panel that hands out a bag shares: the bag and its grid, comparing the selected
// talent with the weapon's equipped one, equipping, breaking down, saving. A panel says how
// many minutes its bag is rolled for and what it tells a player who equips with no selection.
class TalentBagPanel : public engine::Behaviour {
public:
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

    // A fresh bag for the panel's minutes, shown.
    void ShowTalentPanel();
    // The slots made again from the bag as it is.
    void ReShowTalentPanel();
    void TalentComparisonShow();
    void ReSetNoSelected();
    void EquipButtonDown();
    // Swaps the two records' contents; `d2` is the selected bag entry.
    void ExchangeTalentData(TalentData& d1, TalentData& d2);
    void BreakDownTalent();
    void SaveTalentData();

    // Shows `bag` in place of the current one (the generated bag, or a given one).
    void ShowBag(std::vector<TalentData> bag);
    const std::vector<TalentData>& bag() const { return myTalentList; }
    // True, with the toast that asks for a break-down first, while the bag holds talents.
    bool RefusedWhileBagHolds();

protected:
    virtual int BagMinutes() const = 0;
    virtual std::string_view SelectFirstToast() const = 0;

private:
    TalentData* selected();

    std::vector<TalentData> myTalentList;
};

class TalentController : public engine::Cloneable<TalentController, TalentBagPanel>,
                         public TalentAdReward {
public:
    static constexpr int kExtraBagAd = 5;

    void GetTalentAgain();
    void GetTalentAgainCallBack() override;
    void BackMainMenu();

    // This run's whole minutes, which size the bag.
    static int RunMinutes();

private:
    void on_show() override;
    int BagMinutes() const override { return RunMinutes(); }
    std::string_view SelectFirstToast() const override;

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
