/*
 * Fills a bag of talents, shows it as a grid of slots and lets the player trade its entries
 * against the equipped list. A click on a slot stores the slot's number in the panel and has the
 * panel compare; equipping then swaps the chosen entry with the weapon's record in
 * GlobalToolBox::talentInventory, saves, and rebuilds the grid. Slot numbers are positions in the
 * bag, so code that changes myTalentList has to call ReShowTalentPanel before the next click.
 * Leaving and asking for another bag are both refused until the bag is empty.
 */
#include "game/meta/talent_controller.h"

#include <algorithm>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/screen_names.h"
#include "game/core/spirit_energy.h"
#include "game/meta/main_talent_panels.h"
#include "game/meta/talent_file.h"

namespace game {
namespace {

constexpr std::string_view kSelectedTitle = "当前选中天赋：";
constexpr std::string_view kEquippedTitle = "当前装备天赋：";
constexpr std::string_view kNothingEquipped = "尚未装备";
constexpr std::string_view kSelectFirst = "请先选中某个掉落的天赋";
constexpr std::string_view kBreakDownFirst = "不要忘记分解不需要的天赋哦";
// TalentData holds its lines in a vector, so ExchangeTalentData must make sure of this many before
// it indexes them.
constexpr std::size_t kSwappedLines = 3;

void set_label(const engine::Ref<engine::Text>& t, std::string text) {
    if (t) t->set_text(std::move(text));
}

// A record short of lines yields an empty string, not a read past the end. The result is a
// reference, into t or to the static, so t must outlive its use.
const std::string& line(const TalentData& t, std::size_t i) {
    static const std::string kNone;
    return i < t.Introducion.size() ? t.Introducion[i] : kNone;
}

}  // namespace

std::string talent_description(const TalentData& t) {
    std::string out = line(t, 0);
    if (t.level > 0) out += "\n" + line(t, 1);
    if (t.level > 1) out += "\n" + line(t, 2);
    return out;
}

// A bag with grades 0, 0 and 2 is worth 30 + 30 + 100 = 160. A level outside the grades, such as
// the -1 of an empty record, adds nothing.
int break_down_value(int level) {
    switch (level) {
        case 0:
            return 30;
        case 1:
            return 60;
        case 2:
            return 100;
        default:
            return 0;
    }
}

TalentSlotController* add_talent_slot(engine::World& w, const engine::TemplateRef& slot_template,
                                      engine::Entity& grid, const TalentData& t,
                                      const std::array<std::string, kTalentGrades>& slotImages) {
    if (!slot_template) return nullptr;
    engine::Entity& slot = w.instantiate(slot_template, &grid);
    slot.set_local_scale(engine::Vec3{1.0f, 1.0f, 1.0f});
    auto* c = slot.get<TalentSlotController>();
    if (!c) return nullptr;
    // The slot keeps its own copy, so a later change to the bag shows up only once the grid is
    // rebuilt.
    c->talentData = t;
    // Any level outside the grades falls back to the picture and colour of grade 0, which keeps g
    // inside both arrays.
    const bool graded = t.level >= 0 && t.level < kTalentGrades;
    const auto g = static_cast<std::size_t>(graded ? t.level : 0);
    if (c->slotImage) c->slotImage->set_sprite(slotImages[g]);
    if (c->slotName) {
        c->slotName->set_text(t.TalentName);
        c->slotName->set_color(kTalentTextColors[g]);
    }
    return c;
}

void clear_talent_grid(engine::World& w, engine::Entity& grid) {
    // The list is copied first, so the loop does not depend on what destroy does to the grid's own
    // list of children.
    const std::vector<engine::Entity*> old = grid.children();
    for (engine::Entity* child : old) w.destroy(*child);
}

// --- TalentBagPanel ------------------------------------------------------------------------

void TalentBagPanel::ShowTalentPanel() {
    engine::Entity* grid_entity = slotGrid.get();
    engine::GridLayout* grid = grid_entity ? grid_entity->get<engine::GridLayout>() : nullptr;
    // BagMinutes is the panel's own answer, so the same code serves panels that size their bags
    // differently.
    TalentGenerator generator(SwordIntro, slotImages, grid, world().random(), BagMinutes());
    ShowBag(generator.CreateTalent());
}

void TalentBagPanel::ShowBag(std::vector<TalentData> bag) {
    // The old bag is replaced, not added to. The selection is left as it is: equipping and
    // breaking down, the two steps here that empty a bag, have already set it back to -1.
    myTalentList = std::move(bag);
    ReShowTalentPanel();
}

void TalentBagPanel::ReShowTalentPanel() {
    engine::Entity* grid = slotGrid.get();
    if (!grid) return;
    // Cleared before the template is checked, so a panel without a template ends with an empty
    // grid, not with slots of an older bag.
    clear_talent_grid(world(), *grid);
    if (!talentSlotTemplate) return;
    for (std::size_t i = 0; i < myTalentList.size(); ++i) {
        TalentSlotController* c =
            add_talent_slot(world(), talentSlotTemplate, *grid, myTalentList[i], slotImages);
        // This number is what a click hands back as the selection, so it must be the entry's
        // position in myTalentList.
        if (c) c->numInList = static_cast<int>(i);
    }
    if (auto* layout = grid->get<engine::GridLayout>()) layout->layout();
}

// The number is a public field that slots write, so it is checked against the bag at each use. The
// pointer leads into the vector and dies with the next erase or replacement of the bag.
TalentData* TalentBagPanel::selected() {
    if (currentClickTalentNum < 0 ||
        static_cast<std::size_t>(currentClickTalentNum) >= myTalentList.size()) {
        return nullptr;
    }
    return &myTalentList[static_cast<std::size_t>(currentClickTalentNum)];
}

void TalentBagPanel::TalentComparisonShow() {
    TalentData* S = selected();
    if (!S) {
        ReSetNoSelected();
        return;
    }
    set_label(currentClickTalentTextTitle, std::string(kSelectedTitle) + S->TalentName);
    set_label(currentClickTalentText, talent_description(*S));
    // The selected talent's index names its weapon, and so the equipped record to compare with.
    // Both a null record and one of level -1 read as nothing equipped.
    const TalentData* E = GlobalToolBox::talentInventory.at(S->index);
    set_label(equipTalentTextTitle, std::string(kEquippedTitle) + (E ? E->TalentName : ""));
    set_label(equipTalentText,
              !E || E->level == -1 ? std::string(kNothingEquipped) : talent_description(*E));
}

// Drops the selection and the texts about it; the bag and its slots stay.
void TalentBagPanel::ReSetNoSelected() {
    set_label(currentClickTalentTextTitle, std::string(kSelectedTitle));
    set_label(equipTalentTextTitle, std::string(kEquippedTitle));
    set_label(currentClickTalentText, "");
    set_label(equipTalentText, "");
    currentClickTalentNum = -1;
}

void TalentBagPanel::EquipButtonDown() {
    TalentData* S = selected();
    if (!S) {
        ReSetNoSelected();
        GlobalToolBox::MyToast(world(), SelectFirstToast());
        return;
    }
    auto& slots = GlobalToolBox::talentInventory.talentDatas;
    // Checked before the reference is taken, since the index comes from the talent's data and
    // indexing the vector past its end is undefined.
    if (S->index < 0 || static_cast<std::size_t>(S->index) >= slots.size()) {
        GameContext::of(world()).log().error("talent for weapon " + std::to_string(S->index) +
                                             ", which has no slot; not equipped");
        return;
    }
    TalentData& E = slots[static_cast<std::size_t>(S->index)];
    const std::size_t before = myTalentList.size();
    // S must not be used after this call: if the weapon's slot was empty, the entry it points to
    // has been erased. E lies in the other list and stays valid.
    ExchangeTalentData(E, *S);
    // Saved at once: a process ended before the panel is left must not lose the equip, nor
    // keep on disk a talent that a break-down is about to sell.
    SaveTalentData();
    ReShowTalentPanel();
    // A smaller bag means the slot was empty: with 3 entries, equipping into a slot of level -1
    // leaves 2. If a talent was equipped, the size is unchanged and the number now names that old
    // talent, so the comparison can be shown again with the sides exchanged.
    if (myTalentList.size() < before) {
        // The kept number would now name the next talent, one the player never picked.
        ReSetNoSelected();
    } else {
        TalentComparisonShow();
    }
}

void TalentBagPanel::ExchangeTalentData(TalentData& d1, TalentData& d2) {
    // Swapped field by field, the same fields the talent file writes. One added to TalentData must
    // be added here too, or it would stay behind with the wrong talent.
    std::swap(d1.index, d2.index);
    std::swap(d1.TalentName, d2.TalentName);
    std::swap(d1.level, d2.level);
    std::swap(d1.sprite, d2.sprite);
    std::swap(d1.textColor, d2.textColor);
    // Every record holds three lines; one that came short gets empty ones to swap with.
    if (d1.Introducion.size() < kSwappedLines) d1.Introducion.resize(kSwappedLines);
    if (d2.Introducion.size() < kSwappedLines) d2.Introducion.resize(kSwappedLines);
    for (std::size_t i = 0; i < kSwappedLines; ++i) std::swap(d1.Introducion[i], d2.Introducion[i]);
    std::swap(d1.damageBonus, d2.damageBonus);
    std::swap(d1.numBonus, d2.numBonus);
    std::swap(d1.speedBonus, d2.speedBonus);
    std::swap(d1.holdTimeBonus, d2.holdTimeBonus);
    std::swap(d1.rangeBonus, d2.rangeBonus);
    std::swap(d1.cooldownBonus, d2.cooldownBonus);
    std::swap(d1.intervalBonus, d2.intervalBonus);
    std::swap(d1.probability, d2.probability);
    std::swap(d1.numBonusPer, d2.numBonusPer);
    // After the swap, d2 holds what was equipped; level -1 means that was nothing, and an empty
    // record has no place in the bag. The entry is erased by currentClickTalentNum, not through
    // d2, so the caller must pass the entry that number names.
    if (d2.level == -1 && currentClickTalentNum >= 0 &&
        static_cast<std::size_t>(currentClickTalentNum) < myTalentList.size()) {
        myTalentList.erase(myTalentList.begin() + currentClickTalentNum);
    }
}

void TalentBagPanel::BreakDownTalent() {
    int sum = 0;
    // Summed before the bag is cleared. An empty bag gives 0 and still goes through the save and
    // the toast.
    for (const TalentData& t : myTalentList) sum += break_down_value(t.level);
    myTalentList.clear();
    ReShowTalentPanel();
    ReSetNoSelected();
    // The equipped list is on disk before the bag's worth is paid, so no ending of the process
    // can leave a sold talent equipped.
    SaveTalentData();
    add_spirit_energy(GameContext::of(world()).preferences(), sum);
    GlobalToolBox::MyToast(world(), "获得灵气:" + std::to_string(sum));
}

void TalentBagPanel::SaveTalentData() {
    save_talent_file(GameContext::of(world()).services().files, GlobalToolBox::talentInventory);
}

// Guards the actions that would lose the bag's contents: drawing another bag, which replaces this
// one, and leaving the screen.
bool TalentBagPanel::RefusedWhileBagHolds() {
    if (myTalentList.empty()) return false;
    GlobalToolBox::MyToast(world(), kBreakDownFirst);
    return true;
}

// --- TalentController ----------------------------------------------------------------------

// The panel is made hidden with its screen and shown at game over: that first showing is when
// the run's bag exists.
void TalentController::on_show() {
    // Without the flag, showing the panel again would replace the bag with a new roll. The second
    // bag comes through GetTalentAgainCallBack, which does not ask the flag.
    if (bagRolled) return;
    bagRolled = true;
    ShowTalentPanel();
}

int TalentController::RunMinutes() {
    const GlobalToolBox* run = GlobalToolBox::globalToolBox;
    // Whole minutes: 59 gives 0 and 185 gives 3. A negative time counts as 0, and so does a
    // missing toolbox.
    return run ? std::max(run->time, 0) / 60 : 0;
}

std::string_view TalentController::SelectFirstToast() const {
    return kSelectFirst;
}

void TalentController::GetTalentAgain() {
    if (RefusedWhileBagHolds()) return;
    RewardAdScript::ShowRewardAD(world(), kExtraBagAd);
}

void TalentController::GetTalentAgainCallBack() {
    ShowTalentPanel();
    // Disabled only here, once the bag has been given, so a video that does not lead to this call
    // leaves the button usable.
    if (againTalentButton) againTalentButton->set_interactable(false);
}

void TalentController::BackMainMenu() {
    if (RefusedWhileBagHolds()) return;
    SaveTalentData();
    if (!world().has_screen(kMainScene)) {
        // Only a build without the main menu gets here; the talents are saved all the same.
        GameContext::of(world()).log().error("BackMainMenu: no screen named MainScene");
        return;
    }
    world().load_screen(kMainScene);
    // Undoes the time scale of 0 that the panel is shown with. The return above leaves it
    // untouched, because the player then stays on this screen.
    world().set_time_scale(1.0f);
}

// --- TalentSlotController ------------------------------------------------------------------

void TalentSlotController::on_create() {
    slotImage = entity().get<engine::Image>();
    slotName = entity().get_in_children<engine::Text>();
    if (auto* button = entity().get<engine::Button>()) {
        // The handler holds a Ref and tests it, because grids are cleared and rebuilt and a slot
        // may be gone while its handler still exists.
        engine::Ref<TalentSlotController> self(*this);
        button->on_click([self] {
            if (self) self.get()->TalentClick();
        });
    }
}

// The same slot serves several panels, so the screen, and on the main screen the grid's tag,
// decide who gets the click. The number is stored before the show call, which reads it.
void TalentSlotController::TalentClick() {
    if (world().screen_name() == kEndlessScene) {
        engine::Entity* panel = world().find_with_tag("TalentPanel");
        auto* talents = panel ? panel->get<TalentController>() : nullptr;
        if (!talents) return;
        talents->currentClickTalentNum = numInList;
        talents->TalentComparisonShow();
        return;
    }
    if (world().screen_name() != kMainScene) return;
    const engine::Entity* grid = entity().parent();
    if (!grid) return;
    if (grid->tag() == "MyTalentGrid") {
        engine::Entity* view = world().find_with_tag("MyTalentPanel");
        auto* equipped = view ? view->get<MyTalentPanlController>() : nullptr;
        if (!equipped) return;
        // The view of equipped talents is told the weapon's index, whereas the bag panels are told
        // a position in their bag.
        equipped->currentClickTalentIndex = talentData.index;
        equipped->CurrentTalentAttributeShow();
    } else if (grid->tag() == "MyTalentADGrid") {
        engine::Entity* face = world().find_with_tag("MyTalentPanelAD");
        auto* draws = face ? face->get<GetTalentByAd>() : nullptr;
        if (!draws) return;
        draws->currentClickTalentNum = numInList;
        draws->TalentComparisonShow();
    }
}

}  // namespace game
