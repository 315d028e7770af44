/*
 * Runs the three-card offer from draw to close. LevelUp() draws pool positions into skill, fills
 * the cards and stops the clock; a card button goes through CardPressed() to SkillUp(), which
 * records the item, rebuilds the pool, hands the item to the player and closes the panel. A
 * pick-two changes that path through isSelectTwo: after the first pick the panel normally stays
 * open, and the second pick goes by remembered item numbers. Numbers carry the kind: below 100 a
 * weapon, 100 to 199 a buff, 200 and up the filler.
 */
#include "game/levelup/level_up_controller.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/player/build_bar.h"
#include "game/player/player_controller.h"

namespace game {
namespace {

constexpr int kMaxOwned = 5;  // different weapons, and different buffs, in a night or boss run

PlayerController* player_of(engine::World& w) {
    engine::Entity* e = w.find_with_tag("Player");
    return e ? e->get<PlayerController>() : nullptr;
}

void set_label(engine::Text* t, std::string s) {
    if (t) t->set_text(std::move(s));
}

void show_button(const engine::Ref<engine::Button>& b, bool shown, bool pressable) {
    if (!b) return;
    b->entity().set_active(shown);
    b->set_interactable(pressable);
}

void show_badge(engine::Text* badge, std::string text) {
    if (!badge) return;
    badge->entity().set_active(!text.empty());
    badge->set_text(std::move(text));
}

}  // namespace

// Levels are zero-based indexes, so an item owned at 1 shows the names of levels 1 and 2. The
// empty string for numbers outside 0 to 199 makes show_badge() hide the badge.
std::string card_badge(int No, int owned_level) {
    if (No < 0 || No >= 200) return {};
    if (owned_level < 0) return "新";
    return level_name(owned_level) + "→" + level_name(owned_level + 1);
}

void LevelUpController::on_create() {
    // Weapons only: every run opens with a choice of three weapons.
    levelUpList = SwordIntro.SwrodIntroduction;
    // Needs the pool set just above. Buffs join it at the first RebuildPool(), after the opening
    // weapon is taken.
    LevelUp();
    ShowAdText(0, std::to_string(reSelectNum));
    ShowAdText(1, std::to_string(selectTwoNum));
}

bool LevelUpController::is_open() const {
    const engine::Entity* p = levelUpPanel.get();
    return p && p->active_self();
}

int LevelUpController::card_no(int i) const {
    if (i < 0 || i > 2) return -1;
    // During the second pick the pool has already been rebuilt, so the positions in skill may
    // point at other records. The item numbers saved by SelectTwo() still match the cards on
    // screen.
    if (isSelectTwo == 0) return skillOfSelectTwo[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(i) >= skill.size()) return -1;
    const int pos = skill[static_cast<std::size_t>(i)];
    if (pos < 0 || static_cast<std::size_t>(pos) >= levelUpList.size()) return -1;
    return levelUpList[static_cast<std::size_t>(pos)].No;
}

void LevelUpController::LevelUp() {
    // A level gained in the step the run ends: closing the offer would resume the clock.
    if (const GlobalToolBox* box = GlobalToolBox::globalToolBox; box && box->runOver) return;
    // Only a pool that lost records to the rules is topped up here in normal play; this also
    // covers a weapon list shorter than three.
    if (levelUpList.size() < 3 && bloodData.No >= 200) {
        while (levelUpList.size() < 3) levelUpList.push_back(bloodData);
    }
    if (levelUpList.size() < 3) {
        GameContext::of(world()).log().info(
            "LevelUp: fewer than three cards and no filler; no offer");
        return;
    }
    // skill receives positions in levelUpList, not item numbers, so it matches the cards only
    // until the pool is next rebuilt.
    skill =
        GlobalToolBox::RandomNumber(world().random(), 0, static_cast<int>(levelUpList.size()), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const SwordDate& r = levelUpList[static_cast<std::size_t>(skill[i])];
        const int L = mySkills.level_of(r.No);
        set_label(titles[i].get(), r.swordName);
        // The card shows the text of the level it would give: an item not yet owned has L = -1 and
        // reads entry 0, one owned at 2 reads entry 3.
        const std::string* text = level_value(r.Introducion, L + 1);
        set_label(content[i].get(), text ? *text : std::string());
        showDpText(dpText[i].get(), r.No);
        if (engine::Image* icon = icons[i].get()) icon->set_sprite(icon_of(r));
        show_badge(badges[i].get(), card_badge(r.No, L));
        // Index 3 is the last level before the evolved one, so this card gives level 4 and its
        // plain title is replaced. Withdraw() leaves such a weapon in the pool just when its
        // paired buff is owned.
        if (L == 3) set_label(titles[i].get(), "圣·" + r.swordName);
    }
    world().set_time_scale(0.0f);
    if (engine::Entity* p = levelUpPanel.get()) p->set_active(true);
}

// Weapons and buffs name each other through No_DaPei: a weapon pointing at 103 finds its buff at
// position 103 % 100 = 3, and buff 103 holds the weapon's number directly. Clearing the label
// first keeps the filler, which matches neither branch, from showing the previous card's hint.
void LevelUpController::showDpText(engine::Text* label, int skillId) {
    set_label(label, "");
    if (skillId <= 99) {
        const SwordDate* w = SwordIntro.at(skillId);
        const SwordDate* p = w ? buffInventory.at(w->No_DaPei % 100) : nullptr;
        if (p) set_label(label, "进化需搭配" + p->swordName);
    } else if (skillId <= 199) {
        const SwordDate* b = buffInventory.at(skillId - 100);
        const SwordDate* w = b ? SwordIntro.at(b->No_DaPei) : nullptr;
        if (w) set_label(label, "可使" + w->swordName + "进化");
    }
}

void LevelUpController::LeftLevelUp() {
    CardPressed(0);
}
void LevelUpController::MiddleLevelUp() {
    CardPressed(1);
}
void LevelUpController::RightLevelUp() {
    CardPressed(2);
}

void LevelUpController::CardPressed(int n) {
    // Set before SkillUp(), which skips this card when it checks whether the other two can still
    // be taken.
    firstOfSelectTwo = n;
    SkillUp(n);
    // SkillUp() may have ended the pick-two and set the state to -1, with all the buttons
    // restored. The taken card is hidden and the second pick awaited just when the state is still
    // 1.
    if (isSelectTwo == 1) {
        show_button(skillButton[static_cast<std::size_t>(n)], false, false);
        isSelectTwo = 0;
    }
}

void LevelUpController::SkillUp(int n) {
    const int No = card_no(n);
    if (No < 0) return;  // no card at n (no offer drawn yet)

    // The filler is not recorded and leaves the pool as it is; the player gets it with level 0 and
    // the offer closes.
    if (No > 199) {
        if (PlayerController* p = player_of(world())) p->SkillAndBuffUp(No, 0);
        if (isSelectTwo != -1) FillerTaken();
        Close();
        return;
    }
    if (No < 100) {
        if (mySkills.contains(No)) {
            mySkills.take(No);
        } else if (const SwordDate* r = SwordIntro.at(No)) {
            // A first take starts at level index 0 and adds the record to the owned list. Later
            // takes leave that list alone, so its size is the number of different weapons that
            // RebuildPool() compares with the cap.
            mySkills.set(No, 0);
            mySkillsData.push_back(*r);
        }
    } else {
        if (mySkills.contains(No)) {
            mySkills.take(No);
        } else if (const SwordDate* r = buffInventory.at(No % 100)) {
            mySkills.set(No, 0);
            myBuffsData.push_back(*r);
        }
    }
    // The order matters: RebuildPool() puts finished items back from the full lists, Withdraw()
    // takes them out again, and what remains decides whether filler is needed. With one card left,
    // two fillers are added.
    RebuildPool();
    Withdraw();
    if (levelUpList.size() <= 2) {
        while (levelUpList.size() < 3) levelUpList.push_back(bloodData);
        if (GlobalToolBox::gameMode == 1 && AdActionButton.size() > 2 && AdActionButton[2]) {
            AdActionButton[2]->entity().set_active(true);
        }
    }
    // Comes after the level was recorded, so the player receives the new level and not the one
    // before.
    if (PlayerController* p = player_of(world())) p->SkillAndBuffUp(No, mySkills.level_of(No));

    if (isSelectTwo == -1) {
        Close();
    } else if (isSelectTwo == 1) {
        int gone = 0;
        for (int i = 0; i < 3; ++i) {
            if (i == firstOfSelectTwo) continue;
            // The first pick can push the others out of the pool: taking a fifth different weapon
            // drops the weapons not owned. A card that is gone stays visible but cannot be
            // pressed; if both are gone, the use is given back and the offer closes.
            if (!PoolHas(skillOfSelectTwo[static_cast<std::size_t>(i)])) {
                show_button(skillButton[static_cast<std::size_t>(i)], true, false);
                ++gone;
            }
        }
        if (gone == 2) {
            selectTwoNum += 1;
            ShowAdText(1, std::to_string(selectTwoNum));
            EndSelectTwo();
            GlobalToolBox::MyToast(world(), "其余2个技能不可选，本次次数恢复");
            Close();
        }
    } else {
        EndSelectTwo();
        Close();
    }
}

void LevelUpController::RebuildPool() {
    const std::vector<SwordDate>& weapons = SwordIntro.SwrodIntroduction;
    const std::vector<SwordDate>& buffs = buffInventory.SwrodIntroduction;
    const auto W = static_cast<int>(mySkillsData.size());
    const auto B = static_cast<int>(myBuffsData.size());
    // Built aside and moved in at the end, so the early returns leave the current pool untouched.
    std::vector<SwordDate> pool;
    switch (GlobalToolBox::gameMode) {
        case 0:
        case 2: {
            if (W > kMaxOwned || B > kMaxOwned) return;
            // With four weapons owned the whole weapon list is still on offer; with five, just
            // those five, so that they can be upgraded. Buffs follow the same rule on their own
            // count.
            const auto& wpart = W < kMaxOwned ? weapons : mySkillsData;
            const auto& bpart = B < kMaxOwned ? buffs : myBuffsData;
            pool.insert(pool.end(), wpart.begin(), wpart.end());
            pool.insert(pool.end(), bpart.begin(), bpart.end());
            break;
        }
        case 1:
            pool.insert(pool.end(), weapons.begin(), weapons.end());
            pool.insert(pool.end(), buffs.begin(), buffs.end());
            break;
        default:
            return;
    }
    levelUpList = std::move(pool);
}

void LevelUpController::Withdraw() {
    auto remove_first = [this](int No) {
        auto it = std::find_if(levelUpList.begin(), levelUpList.end(),
                               [No](const SwordDate& r) { return r.No == No; });
        if (it != levelUpList.end()) levelUpList.erase(it);
    };
    // A buff leaves at level index 2, after three takes. A weapon leaves at 3 unless its paired
    // buff is owned, and at 4 in either case. Since the pool is rebuilt first each time, a weapon
    // held back at 3 returns once the buff is taken.
    for (const auto& [number, level] : mySkills) {
        if (number < 100) {
            const SwordDate* w = SwordIntro.at(number);
            const bool paired = w && mySkills.contains(w->No_DaPei);
            if ((level == 3 && !paired) || level >= 4) remove_first(number);
        } else if (number < 200 && level >= 2) {
            remove_first(number);
        }
    }
}

bool LevelUpController::PoolHas(int No) const {
    return std::any_of(levelUpList.begin(), levelUpList.end(),
                       [No](const SwordDate& r) { return r.No == No; });
}

void LevelUpController::Close() {
    if (engine::Entity* p = levelUpPanel.get()) p->set_active(false);
    world().set_time_scale(1.0f);
}

void LevelUpController::EndSelectTwo() {
    for (const auto& b : skillButton) show_button(b, true, true);
    if (!AdActionButton.empty() && AdActionButton[0]) AdActionButton[0]->set_interactable(true);
    isSelectTwo = -1;
}

// A player who spends a pick-two and meets the filler gets the heal and a clean next offer:
// the pick-two ends here rather than haunting the next offer's cards, and a first pick that
// was only the filler gives the use back, as nothing real was taken with it.
void LevelUpController::FillerTaken() {
    // The state is still 1 here on a first pick, because CardPressed() moves it to 0 after
    // SkillUp() returns.
    if (isSelectTwo == 1) {
        selectTwoNum += 1;
        ShowAdText(1, std::to_string(selectTwoNum));
    }
    EndSelectTwo();
}

void LevelUpController::OutOfChances() {
    if (GlobalToolBox::gameMode == 0) {
        GlobalToolBox::MyToast(world(), "机会已用完");
    } else if (GlobalToolBox::gameMode == 1 || GlobalToolBox::gameMode == 2) {
        GlobalToolBox::MyToast(world(), "等待重置，每20级重置一次");
    }
}

void LevelUpController::ReSelect() {
    if (reSelectNum > 0) {
        reSelectNum -= 1;
        ShowAdText(0, std::to_string(reSelectNum));
        if (reSelectNum == 0 && isAdYes) ShowAdText(0, "AD");
        // Closing first means that if LevelUp() declines to draw, the panel is not left open with
        // the clock stopped.
        Close();
        LevelUp();
        return;
    }
    if (isAdYes) {
        RewardAdScript::ShowRewardAD(world(), 1);
        return;
    }
    OutOfChances();
}

void LevelUpController::SelectTwo() {
    // A second press mid pick-two would remember cards of a pool rebuilt since: refused.
    if (isSelectTwo != -1) return;
    if (selectTwoNum > 0) {
        if (!AdActionButton.empty() && AdActionButton[0]) {
            // A re-roll now would replace the cards whose numbers are about to be remembered;
            // EndSelectTwo() unlocks the button.
            AdActionButton[0]->set_interactable(false);
        }
        selectTwoNum -= 1;
        ShowAdText(1, std::to_string(selectTwoNum));
        if (selectTwoNum == 0 && isAdYes) ShowAdText(1, "AD");
        isSelectTwo = 1;
        // The state is 1 at this point, so card_no() still reads the pool; at 0 it would read the
        // very array being filled.
        for (int i = 0; i < 3; ++i) skillOfSelectTwo[static_cast<std::size_t>(i)] = card_no(i);
        return;
    }
    if (isAdYes) {
        RewardAdScript::ShowRewardAD(world(), 2);
        return;
    }
    OutOfChances();
}

void LevelUpController::ReSetNum() {
    selectTwoNum += 1;
    ShowAdText(1, std::to_string(selectTwoNum));
    reSelectNum += 3;
    ShowAdText(0, std::to_string(reSelectNum));
    isAdYes = true;
}

// One video pays both counters, whichever button asked for it. Clearing isAdYes means the next
// empty counter leads to OutOfChances() until ReSetNum() allows a video again.
void LevelUpController::ReSelectADCallBack() {
    reSelectNum += 3;
    ShowAdText(0, std::to_string(reSelectNum));
    selectTwoNum += 1;
    ShowAdText(1, std::to_string(selectTwoNum));
    isAdYes = false;
}

void LevelUpController::GlobalSuction() {
    RewardAdScript::ShowRewardAD(world(), 4);
}

void LevelUpController::GlobalSuctionADCallBack() {
    GlobalToolBox::expRangeBuff = 1000.0f;
    if (PlayerController* p = player_of(world())) {
        p->isGlobalSuctionOn = true;
        p->SkillAndBuffUp(200, 0);  // the heal card, now
    }
    Close();
}

void LevelUpController::ShowAdText(std::size_t i, std::string text) {
    if (i < adText.size() && adText[i]) adText[i]->set_text(std::move(text));
}

}  // namespace game
