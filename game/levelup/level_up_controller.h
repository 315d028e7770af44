// game/levelup: the level-up offer on the entity tagged "LevelUpPanel".
//
// Purpose: the three-card choice that opens every run (three weapons) and every level-up.
// Keeps the pool of cards that may be drawn, records what the run has taken (item number ->
// level index, in the order first taken), hands each taken card to the player and rebuilds
// the pool: at most five weapons and five buffs in the night and boss stages, a weapon's
// evolved level only with its paired buff owned, the filler card once fewer than three
// remain. Also the ad-backed extras of the same panel: re-roll, pick-two, global suction.
// Dependencies: engine scene/ui; GlobalToolBox (random draws, toasts, run state), the player,
// the ad broker (RewardAdScript), the weapon records (game/content).
// Limitations: with no content loaded (an empty pool and no filler) the offer refuses to open
// and logs it, so screens built without records still run. Taking the filler card in the
// middle of a pick-two ends the pick-two there (see FillerTaken()).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/sword_date.h"
#include "game/player/level_up_offer.h"
#include "game/player/skill_levels.h"

namespace game {

// The badge of a card for item No that the run owns at `owned_level` (-1: not owned): "新" for
// a new weapon or buff, the level step ("2→3") for an upgrade, nothing for the filler.
std::string card_badge(int No, int owned_level);

class LevelUpController : public engine::Cloneable<LevelUpController>,
                          public LevelUpOffer,
                          public LevelUpAdReward {
public:
    engine::EntityRef levelUpPanel;
    std::array<engine::Ref<engine::Button>, 3> skillButton;
    // 0 re-roll, 1 pick-two, 2 global suction (hidden until the endless stage runs dry)
    std::vector<engine::Ref<engine::Button>> AdActionButton;
    std::array<engine::Ref<engine::Text>, 3> titles;
    std::array<engine::Ref<engine::Text>, 3> content;
    std::vector<engine::Ref<engine::Text>> adText;  // 0 re-rolls left, 1 pick-two uses left
    std::array<engine::Ref<engine::Text>, 3> dpText;
    std::array<engine::Ref<engine::Image>, 3> icons;  // the card's weapon or buff
    std::array<engine::Ref<engine::Text>, 3> badges;  // card_badge; hidden when empty
    Inventory SwordIntro;                             // weapon k at position k
    Inventory buffInventory;                          // buff 100 + k at position k
    SwordDate bloodData;                              // filler card
    std::vector<SwordDate> levelUpList;               // the pool
    SkillLevels mySkills;
    std::vector<SwordDate> mySkillsData;  // owned weapons, in the order first taken
    std::vector<SwordDate> myBuffsData;   // owned buffs, in the order first taken
    std::vector<int> skill;               // pool positions of the cards on show
    int reSelectNum = 3;
    int selectTwoNum = 1;
    bool isAdYes = true;  // a video refill is available

    // Draws three different cards from the pool, shows them and pauses. A call while an
    // offer is open replaces the cards on show.
    void LevelUp() override;
    // Card button handlers, left to right.
    void LeftLevelUp();
    void MiddleLevelUp();
    void RightLevelUp();
    // Takes card n (0, 1, 2): records its level, rebuilds the pool, tells the player.
    void SkillUp(int n);

    // The re-roll, pick-two and global-suction buttons.
    void ReSelect();
    void SelectTwo();
    void GlobalSuction();
    // The every-20-levels top-up of the endless and boss stages.
    void ReSetNum() override;
    // Reward of a re-roll or pick-two ad.
    void ReSelectADCallBack() override;
    // Reward of the global-suction ad: every gem flies in, the player heals, the offer closes.
    void GlobalSuctionADCallBack() override;

    // Writes text into adText[i], when the layout has that label.
    void ShowAdText(std::size_t i, std::string text);

    // Pick-two state: -1 none, 1 first pick pending, 0 second pick pending.
    int select_two_state() const { return isSelectTwo; }
    // The item number of card i on show (as the player would take it now), or -1.
    int card_no(int i) const;
    bool is_open() const;

private:
    void on_create() override;
    void CardPressed(int n);
    void showDpText(engine::Text* label, int skillId);
    void RebuildPool();
    void Withdraw();
    bool PoolHas(int No) const;
    void Close();
    // Ends a pick-two: every card shown and pressable again, the re-roll pressable.
    void EndSelectTwo();
    // The filler taken during a pick-two.
    void FillerTaken();
    void OutOfChances();

    int isSelectTwo = -1;
    int firstOfSelectTwo = -1;
    std::array<int, 3> skillOfSelectTwo{0, 0, 0};
};

}  // namespace game
