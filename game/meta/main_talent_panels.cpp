/*
 * Drives the two faces of the talent panel: the grid of equipped talents, and the ad face where a
 * video pays for a bag. On the ad face, on_show() asks for the date, shows the saved count and
 * stores the best endless minutes that size the bag; GetTalentAgain() requests the video and
 * GetTalentAgainCallBack() delivers the bag and counts the draw. A bag that still holds talents
 * blocks a new draw, the back button and leaving the panel. Both faces work on the shared talent
 * inventory in GlobalToolBox.
 */
#include "game/meta/main_talent_panels.h"

#include <algorithm>

#include "engine/platform/preferences.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/grid_layout.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/network_service.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"

namespace game {
namespace {

constexpr std::string_view kSelectedTitle = "当前选中天赋：";
constexpr std::string_view kSelectFirst = "请先选中某个天赋";

void set_label(const engine::Ref<engine::Text>& t, std::string text) {
    if (t) t->set_text(std::move(text));
}

void set_interactable(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->set_interactable(on);
}

}  // namespace

// --- MyTalentPanlController ----------------------------------------------------------------

void MyTalentPanlController::on_show() {
    MyTalentShow();
}

namespace {
constexpr std::string_view kNoneEquipped = "尚未装备天赋：无尽试炼结束时与天赋抽取中可得";
}  // namespace

void MyTalentPanlController::MyTalentShow() {
    engine::Entity* grid = slotGrid.get();
    if (!grid) return;
    // The old slots go first, since the loop below adds a slot for each talent again and would
    // otherwise double them.
    clear_talent_grid(world(), *grid);
    // Decides the hint below, which is written just when no talent is selected, so a rebuild keeps
    // the description of the one touched.
    bool any = false;
    for (const TalentData& t : GlobalToolBox::talentInventory.talentDatas) {
        // Level -1 marks a weapon without a talent.
        if (t.level == -1) continue;
        add_talent_slot(world(), talentSlotTemplate, *grid, t, slotImages);
        any = true;
    }
    if (auto* layout = grid->get<engine::GridLayout>()) layout->layout();
    // An empty grid says where talents come from, rather than showing nothing at all.
    if (currentClickTalentIndex < 0)
        set_label(currentClickTalentText, any ? std::string() : std::string(kNoneEquipped));
}

void MyTalentPanlController::CurrentTalentAttributeShow() {
    // The index is -1 until a slot is touched; no record is found then, and the labels fall back
    // to the bare title and an empty description.
    const TalentData* t = GlobalToolBox::talentInventory.at(currentClickTalentIndex);
    if (!t) {
        set_label(currentClickTalentTextTitle, std::string(kSelectedTitle));
        set_label(currentClickTalentText, "");
        return;
    }
    set_label(currentClickTalentTextTitle, std::string(kSelectedTitle) + t->TalentName);
    set_label(currentClickTalentText, talent_description(*t));
}

// --- GetTalentByAd -------------------------------------------------------------------------

std::string_view GetTalentByAd::SelectFirstToast() const {
    return kSelectFirst;
}

void GetTalentByAd::on_show() {
    // Labels and number together: a selection shown with none kept would ask for a pick that
    // the labels say was made.
    ReSetNoSelected();
    if (NetworkService* dates = NetworkService::networkService) {
        // The date may arrive after this panel is gone, so the callback holds a reference it can
        // test instead of a bare this.
        engine::Ref<GetTalentByAd> self(*this);
        dates->getNetWorkDate([self](const std::string& a) {
            if (self) self.get()->continueQD(a);
        });
    } else {
        GameContext::of(world()).log().error("GetTalentByAd: no date service; the count stands");
    }
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    const int count = saved_daily_count(prefs, keys::kTalentQDNums);
    // Only disables: the button is enabled again by continueQD() when a new day is found, which
    // may happen after this line has run.
    if (count >= kDailyDraws) set_interactable(againTalentButton, false);
    ShowDrawCount(count);
    // Kept for BagMinutes(), so the bag matches the minutes shown in the label.
    endlessSurviveTime = saved_endless_minutes(prefs);
    set_label(endlessSurviveTimeText,
              "当前可获取无尽第" + std::to_string(endlessSurviveTime) + "分钟的奖励");
}

void GetTalentByAd::continueQD(const std::string& a) {
    GameContext::of(world()).log().info(a);
    networkDate = a;
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    // The new date and the reset count are saved together: a kill between would keep
    // yesterday's draws for the whole of today.
    engine::PreferencesBatch day(prefs);
    // Has to run inside the batch, as the new date is stored by this call and not by the lines
    // below. On the same day it ends here and leaves the count and the button as on_show() set
    // them.
    if (!check_new_day(prefs, keys::kNetWorkDateTalent, networkDate)) return;
    prefs.set_int(keys::kTalentQDNums, 0);
    set_interactable(againTalentButton, true);
}

void GetTalentByAd::ShowDrawCount(int count) {
    // The limit is written out in the text, so a change of kDailyDraws needs a change here too.
    set_label(canGetNumText, "今日已获取" + std::to_string(count) + "/5次");
}

void GetTalentByAd::GetTalentAgain() {
    // Checked before the video is requested, so nobody watches one while the last bag is still
    // unsorted.
    if (RefusedWhileBagHolds()) return;
    RewardAdScript::ShowRewardAD(world(), kDrawAd);
}

void GetTalentByAd::GetTalentAgainCallBack() {
    ShowTalentPanel();
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    // The draw is counted when the reward arrives, not at the press, so a video that pays nothing
    // costs no draw. With 4 saved the count becomes 5 and the button is disabled; the minimum
    // keeps a further reward from passing the limit.
    const int count = std::min(saved_daily_count(prefs, keys::kTalentQDNums) + 1, kDailyDraws);
    prefs.set_int(keys::kTalentQDNums, count);
    if (count >= kDailyDraws) set_interactable(againTalentButton, false);
    ShowDrawCount(count);
}

void GetTalentByAd::TalentPanelADBackButtonDown() {
    if (RefusedWhileBagHolds()) return;
    // Saved before the equipped view is shown and this face hidden, so leaving keeps what was
    // equipped from the bag.
    SaveTalentData();
    if (engine::Entity* view = talentPanel.get()) view->set_active(true);
    entity().set_active(false);
}

// --- MyTalentPanelMain ---------------------------------------------------------------------

GetTalentByAd* MyTalentPanelMain::ad() const {
    engine::Entity* face = talentPanelAd.get();
    return face ? face->get<GetTalentByAd>() : nullptr;
}

void MyTalentPanelMain::TalentPanelADButtonDown() {
    if (engine::Entity* view = talentPanel.get()) view->set_active(false);
    if (engine::Entity* face = talentPanelAd.get()) face->set_active(true);
}

// Unchecked, this back hid a bag the draw had already been counted for, and every way off the
// panel after it threw the bag away.
void MyTalentPanelMain::TalentPanelADBackButtonDown() {
    if (GetTalentByAd* draws = ad()) draws->TalentPanelADBackButtonDown();
}

bool MyTalentPanelMain::CanLeave() {
    GetTalentByAd* draws = ad();
    // Without an ad face there is no bag to lose, so leaving is allowed.
    return !draws || !draws->RefusedWhileBagHolds();
}

}  // namespace game
