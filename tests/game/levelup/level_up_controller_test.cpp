// The level-up offer on a small screen of its own: made-up records (weapon k pairs with buff
// 100 + k), a bare player and the fake ad SDK; plus the first offer of the real night battle.
#include "game/levelup/level_up_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/player/build_bar.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_fixture.h"

namespace {

using game::GlobalToolBox;
using game::LevelUpController;
using game::SwordDate;

// The number decides the kind: below 100 the name starts with 剑, from 100 up with 功. record(3,
// 103, 5) gives 剑3 with sprite r3, paired with 103, and the texts 剑3级0 to 剑3级4.
SwordDate record(int No, int pairing, int levels) {
    SwordDate r;
    r.No = No;
    r.No_DaPei = pairing;
    r.swordName = (No < 100 ? "剑" : "功") + std::to_string(No);
    r.sprite = "r" + std::to_string(No);
    // One text per level, so the length of this list is the number of levels the item can reach:
    // five texts mean levels 0 to 4. The tests count on an item leaving the pool once it stands at
    // its last text.
    for (int i = 0; i < levels; ++i)
        r.Introducion.push_back(r.swordName + "级" + std::to_string(i));
    return r;
}

class OfferTest : public ::testing::Test {
protected:
    static constexpr const char* kScreen = "OfferTestScene";

    // Builds the screen with `weapons` weapon records and `buffs` buff records; the opening
    // offer is on show when it returns.
    void build(int mode, int weapons = 12, int buffs = 12) {
        // The mode is static and outlives the world, so it has to be set before the load that
        // starts the run.
        GlobalToolBox::gameMode = mode;
        weapons_ = weapons;
        buffs_ = buffs;
        // An open offer stops the clock at 0. A test that builds several times may arrive here
        // with the previous offer still holding it, so normal speed is put back first.
        game.world().set_time_scale(1.0f);
        // The callback runs during load, not here, which is why weapons_ and buffs_ are stored
        // beforehand. It replaces box, offer, player and bar, so a pointer copied from an earlier
        // build must not be used after this.
        game.world().register_screen(kScreen, [this](engine::World& w) { make(w); });
        game.load(kScreen);
    }
    // Call it after build: box is null until make has run. Only tests that reach a video need it.
    void boot_ads() {
        game::RewardAdScript::InitSDK(*box);
        game::RewardAdScript::LoadRewardAD(game.world());
        game.frame();
    }

    // Item numbers from left to right; the place in this list is also the index that press,
    // titles, icons and badges use.
    std::vector<int> shown() const {
        return {offer->card_no(0), offer->card_no(1), offer->card_no(2)};
    }
    // A set folds repeated fillers into one entry, so its size counts distinct items. Tests that
    // care about the number of records look at levelUpList.size() instead.
    std::set<int> pool() const {
        std::set<int> s;
        for (const SwordDate& r : offer->levelUpList) s.insert(r.No);
        return s;
    }
    // Draws offers (free of charge, as a level-up does) until `want` holds for the cards on
    // show; the seed is fixed, so this is the same run every time.
    void draw_until(const std::function<bool(const std::vector<int>&)>& want) {
        // The condition is tried before the first draw, so an offer that already fits is kept.
        // LevelUp costs no re-roll, which leaves the counters as the test set them.
        for (int i = 0; i < 5000 && !want(shown()); ++i) offer->LevelUp();
        ASSERT_TRUE(want(shown())) << "no such offer came up";
    }
    // find yields the end when No is not on show, which makes the result 3 and no valid card
    // index. Callers therefore draw until the card is present before they ask.
    int position_of(int No) const {
        const auto s = shown();
        return static_cast<int>(std::find(s.begin(), s.end(), No) - s.begin());
    }
    // Takes item No through its card button as a player would.
    void take(int No) {
        if (!offer->is_open()) offer->LevelUp();  // the level-up that brings the next offer
        draw_until([No](const std::vector<int>& s) {
            return std::find(s.begin(), s.end(), No) != s.end();
        });
        ASSERT_TRUE(press(position_of(No)));
    }
    // The handler is called directly and would not meet the button's own refusal, so the pointer
    // check comes first. A false result is how the tests see that a card is hidden, locked or
    // behind a closed panel.
    bool press(int i) {
        auto handler = i == 0   ? &LevelUpController::LeftLevelUp
                       : i == 1 ? &LevelUpController::MiddleLevelUp
                                : &LevelUpController::RightLevelUp;
        auto& b = *offer->skillButton[static_cast<std::size_t>(i)];
        if (!b.accepts_pointer()) return false;
        (offer->*handler)();
        return true;
    }
    // Shown and pressable, whether or not the panel is open now.
    bool pressable(int i) const {
        const auto& b = *offer->skillButton[static_cast<std::size_t>(i)];
        // active_self looks at the card's own flag and not at its parent's, so a closed panel does
        // not make a restored card count as hidden.
        return b.interactable() && b.entity().active_self();
    }
    // Both halves must hold: the panel is up and the world stands still. For a closed offer the
    // tests check is_open and the time scale separately, because !open() would already be true if
    // just one of them had changed.
    bool open() { return offer->is_open() && game.world().time_scale() == 0.0f; }
    std::string text(const engine::Ref<engine::Text>& t) { return t->text(); }
    std::vector<std::string> toasts() { return game.services.toasts.texts(); }

    test::GameHarness game;
    // These point into the world that owns the components; they are null until the first build and
    // refilled by each one.
    GlobalToolBox* box = nullptr;
    LevelUpController* offer = nullptr;
    game::PlayerController* player = nullptr;
    game::BuildBar* bar = nullptr;

private:
    // Wires by hand what the screen needs before the run starts. The opening offer can only be
    // drawn after this returns, because the records are filled in near the end.
    void make(engine::World& w) {
        engine::Entity& tools = w.create("GlobalToolBox");
        box = &tools.add<GlobalToolBox>();
        box->TimeText = &w.create("TimeText").add<engine::Text>();
        box->LevelText = &w.create("LevelText").add<engine::Text>();
        box->enemysTransform.push_back(w.create("Enemys"));

        engine::Entity& p = w.create("Player");
        p.set_tag("Player");
        player = &p.add<game::PlayerController>();

        engine::Entity& holder = w.create("LevelUp");
        holder.set_tag("LevelUpPanel");
        offer = &holder.add<LevelUpController>();
        engine::Entity& panel = holder.create_child("Panel");
        // The panel is a child of the controller's entity, so hiding it leaves the controller
        // itself active and able to open the next offer.
        offer->levelUpPanel = panel;
        // The order of creation fixes the meaning of the index: 0 is left, 1 middle, 2 right,
        // matching the three handlers in press.
        for (std::size_t i = 0; i < 3; ++i) {
            engine::Entity& card = panel.create_child("Card" + std::to_string(i));
            offer->skillButton[i] = &card.add<engine::Button>();
            offer->titles[i] = &card.create_child("Title").add<engine::Text>();
            offer->content[i] = &card.create_child("Content").add<engine::Text>();
            offer->dpText[i] = &card.create_child("DaPei").add<engine::Text>();
            offer->icons[i] = &card.create_child("Icon").add<engine::Image>();
            offer->badges[i] = &card.create_child("Badge").add<engine::Text>();
        }
        // The order matters, as the buttons are addressed by index: 0 re-rolls, 1 picks two, 2 is
        // the suction.
        for (const char* name : {"ReSelect", "SelectTwo", "GlobalSuction"}) {
            offer->AdActionButton.push_back(&panel.create_child(name).add<engine::Button>());
        }
        // The suction button starts hidden, so a test that finds it active knows the controller
        // turned it on for the stage.
        offer->AdActionButton[2]->entity().set_active(false);
        // Index 0 shows the re-rolls left and index 1 the pick-twos left.
        offer->adText.push_back(&panel.create_child("ReSelectText").add<engine::Text>());
        offer->adText.push_back(&panel.create_child("SelectTwoText").add<engine::Text>());
        // Five texts give weapon k the levels 0 to 4, of which 4 is the evolved one that waits for
        // buff 100 + k.
        for (int k = 0; k < weapons_; ++k) {
            offer->SwordIntro.SwrodIntroduction.push_back(record(k, 100 + k, 5));
        }
        // Three texts give levels 0 to 2. With buffs_ at 0 the weapons still name a partner that
        // no record supplies, so they stop at level 3; the filler tests use this to drain the
        // pool.
        for (int k = 0; k < buffs_; ++k) {
            offer->buffInventory.SwrodIntroduction.push_back(record(100 + k, k, 3));
        }
        // The filler's number lies outside both the weapon and the buff range, so a 200 among the
        // cards can only be the filler.
        offer->bloodData = record(200, 0, 1);
        // Hidden at first, so an open panel after build is the work of the opening offer and not
        // of this setup.
        panel.set_active(false);
        // Handed over after the loops above, so that the player knows the same records as the
        // offer.
        player->SwordIntro = offer->SwordIntro;
        player->buffInventory = offer->buffInventory;
        // A bar of three weapon slots and two buff slots, so a full row shows too.
        engine::Entity& bar_entity = w.create("BuildBar");
        bar = &bar_entity.add<game::BuildBar>();
        for (std::size_t i = 0; i < 5; ++i) {
            engine::Entity& slot = bar_entity.create_child("Slot" + std::to_string(i));
            game::BuildBar::Slot s{slot, &slot.add<engine::Image>(),
                                   &slot.create_child("Level").add<engine::Text>()};
            (i < 3 ? bar->weaponSlots : bar->buffSlots).push_back(s);
        }
        player->buildBar = bar;
    }
    int weapons_ = 12;
    int buffs_ = 12;
};

TEST_F(OfferTest, TheRunOpensOnThreeDifferentWeaponsWithTheirFirstTextAndPairing) {
    build(0);
    ASSERT_TRUE(open());
    // The numbers are copied before the press, because taking a card changes the pool behind them.
    const auto s = shown();
    EXPECT_EQ(std::set<int>(s.begin(), s.end()).size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int No = s[i];
        EXPECT_LT(No, 12);
        EXPECT_EQ(text(offer->titles[i]), "剑" + std::to_string(No));
        EXPECT_EQ(text(offer->content[i]), "剑" + std::to_string(No) + "级0");
        // The pairing is shown by the buff's name, not its number alone: weapon 7 reads 进化需搭配功107.
        EXPECT_EQ(text(offer->dpText[i]), "进化需搭配功" + std::to_string(100 + No));
    }
    EXPECT_EQ(text(offer->adText[0]), "3");
    EXPECT_EQ(text(offer->adText[1]), "1");

    ASSERT_TRUE(press(1));
    EXPECT_FALSE(offer->is_open());
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    // Levels count from 0, so an item just taken is at 0; an item that is not owned is absent. The
    // player keeps its own list, which has to agree with the offer's.
    EXPECT_EQ(offer->mySkills.level_of(s[1]), 0);
    EXPECT_EQ(player->mySkills.level_of(s[1]), 0);
    ASSERT_EQ(offer->mySkillsData.size(), 1u);
    // After the first card the pool holds buffs as well.
    EXPECT_EQ(pool().size(), 24u);
}

TEST_F(OfferTest, BuffCardsNameTheWeaponTheyEvolve) {
    build(0);
    // The opening offer holds weapons only, so one has to be taken before a buff card can come up.
    take(0);
    draw_until([](const std::vector<int>& s) { return s[0] >= 100; });
    // The text runs the other way round from a weapon's: buff 107 names weapon 7, found by taking
    // 100 off.
    EXPECT_EQ(text(offer->dpText[0]), "可使剑" + std::to_string(shown()[0] - 100) + "进化");
}

TEST_F(OfferTest, FiveWeaponsAndFiveBuffsAreTheLimitOutsideTheEndlessStage) {
    struct Case {
        int mode;
        bool limited;
    };
    for (const Case c : {Case{0, true}, Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.mode);
        game.world().set_time_scale(1.0f);
        build(c.mode);
        // Weapons come first since the opening offer has no buffs. Each item ends at level 0 with
        // further levels ahead, so none of the ten drops out of the pool for being finished.
        for (int No : {0, 1, 2, 3, 4, 100, 101, 102, 103, 104}) take(No);
        const std::set<int> owned{0, 1, 2, 3, 4, 100, 101, 102, 103, 104};
        // Compares two truths: with the limit, the pool is exactly the ten owned items; without
        // it, the pool must differ from them.
        EXPECT_EQ(pool() == owned, c.limited);
        if (!c.limited) {
            EXPECT_EQ(pool().size(), 24u);
        }
    }
}

TEST_F(OfferTest, TheEvolvedLevelWaitsForThePairedBuffAndIsOfferedOnce) {
    build(0);
    // Four takes reach level 3, the last one open to a weapon without its partner.
    for (int i = 0; i < 4; ++i) take(3);
    ASSERT_EQ(offer->mySkills.level_of(3), 3);
    EXPECT_EQ(pool().count(3), 0u) << "held back without buff 103";
    take(103);
    // One take of the buff is enough: at level 0 it already releases the evolved level.
    ASSERT_EQ(pool().count(3), 1u);
    take(3);
    EXPECT_EQ(offer->mySkills.level_of(3), 4);
    EXPECT_EQ(pool().count(3), 0u);
    // The buff was at 0 after its first take; two more bring it to 2, the last of its three texts,
    // and it leaves the pool as the weapon did.
    for (int i = 0; i < 2; ++i) take(103);
    EXPECT_EQ(offer->mySkills.level_of(103), 2);
    EXPECT_EQ(pool().count(103), 0u);
    EXPECT_EQ(player->mySkills.level_of(3), 4);
}

TEST_F(OfferTest, AnEvolutionCardIsTitledHoly) {
    build(0);
    for (int i = 0; i < 4; ++i) take(5);
    take(105);
    // Waiting for the right-hand card covers an index that the other title checks of drawn offers
    // leave out. With weapon 5 at level 3, the next text is number 4, the evolved one.
    draw_until([](const std::vector<int>& s) { return s[2] == 5; });
    EXPECT_EQ(text(offer->titles[2]), "圣·剑5");
    EXPECT_EQ(text(offer->content[2]), "剑5级4");
}

TEST_F(OfferTest, FillerCardsMakeUpThreeAndSuctionShowsOnlyInTheEndlessStage) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        game.world().set_time_scale(1.0f);
        build(mode, 3, 0);
        // Weapon 0 at level 3 with no buff to pair: withdrawn, two weapons left.
        for (int i = 0; i < 4; ++i) take(0);
        // The two remaining weapons plus one filler: the pool is padded up to three records.
        ASSERT_EQ(offer->levelUpList.size(), 3u);
        EXPECT_EQ(offer->AdActionButton[2]->entity().active_self(), mode == 1);
        offer->LevelUp();
        // Exactly three records: shown in pool order.
        EXPECT_EQ(shown(), (std::vector<int>{1, 2, 200}));

        // Hp is set low so that the heal of half HpMax is expected in full.
        player->Hp = 10.0f;
        ASSERT_TRUE(press(2));
        EXPECT_FLOAT_EQ(player->Hp, 10.0f + 0.5f * player->HpMax);
        EXPECT_FALSE(offer->is_open());
        EXPECT_EQ(game.world().time_scale(), 1.0f);
        EXPECT_EQ(offer->levelUpList.size(), 3u) << "the filler leaves the pool as it was";
        EXPECT_FALSE(offer->mySkills.contains(200));
    }
}

TEST_F(OfferTest, AnEmptiedPoolOffersThreeFillers) {
    build(0, 3, 0);
    // Each weapon is taken to level 3 and then withdrawn, since no buff exists to release its last
    // level.
    for (int w = 0; w < 3; ++w) {
        for (int i = 0; i < 4; ++i) take(w);
    }
    // Read straight after the last pick, without another LevelUp, so the card numbers already
    // follow the refilled pool. The same filler may fill more than one place.
    EXPECT_EQ(shown(), (std::vector<int>{200, 200, 200}));
}

TEST_F(OfferTest, ReRollsCountDownToAdThenRefillOnceThenToastByStage) {
    struct Case {
        int mode;
        const char* toast;
    };
    for (const Case c : {Case{0, "机会已用完"}, Case{1, "等待重置，每20级重置一次"},
                         Case{2, "等待重置，每20级重置一次"}}) {
        SCOPED_TRACE(c.mode);
        game.world().set_time_scale(1.0f);
        build(c.mode);
        boot_ads();
        // From 3 the label counts 2, 1 and then AD: at zero the word replaces the number as long
        // as a video can still be asked for.
        for (const char* left : {"2", "1", "AD"}) {
            offer->ReSelect();
            EXPECT_EQ(text(offer->adText[0]), left);
            EXPECT_TRUE(open()) << "a re-roll opens a new offer at once";
        }
        EXPECT_EQ(offer->mySkills.size(), 0u) << "nothing taken by a re-roll";
        offer->ReSelect();  // at 0: the video
        game.frame();
        // The video adds to both counters: re-rolls go from 0 to 3, pick-twos from the untouched 1
        // to 2. isAdYes turns false, which marks the video as used.
        EXPECT_EQ(text(offer->adText[0]), "3");
        EXPECT_EQ(text(offer->adText[1]), "2");
        EXPECT_FALSE(offer->isAdYes);
        EXPECT_TRUE(open());
        for (const char* left : {"2", "1", "0"}) {
            offer->ReSelect();
            EXPECT_EQ(text(offer->adText[0]), left) << "no video left: the count, not AD";
        }
        game.services.toasts.clear();
        offer->ReSelect();
        // The frame gives a video the time it needed before, so a count still at 0 shows that none
        // was granted.
        game.frame();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(offer->reSelectNum, 0);
    }
}

TEST_F(OfferTest, TheTwentyLevelTopUpAddsToBothAndReArmsTheVideo) {
    build(2);
    // Cleared first so that the re-arming can be seen. The counters are still at their opening 3
    // and 1, so 6 and 2 prove that the top-up adds to what is left instead of resetting it.
    offer->isAdYes = false;
    offer->ReSetNum();
    EXPECT_EQ(offer->reSelectNum, 6);
    EXPECT_EQ(offer->selectTwoNum, 2);
    EXPECT_EQ(text(offer->adText[0]), "6");
    EXPECT_EQ(text(offer->adText[1]), "2");
    EXPECT_TRUE(offer->isAdYes);
}

TEST_F(OfferTest, ReachingLevelTwentyTopsUpBeforeTheOfferOnlyInEndlessAndBoss) {
    struct Case {
        int mode;
        bool topped_up;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        game.world().set_time_scale(1.0f);
        build(c.mode);
        // Closes the opening offer, so the open panel checked later comes from reaching level 20.
        ASSERT_TRUE(press(0));
        // With both counters at zero and the video used, a top-up shows as exactly 3, 1 and true,
        // and its absence as 0, 0 and false.
        offer->reSelectNum = 0;
        offer->selectTwoNum = 0;
        offer->isAdYes = false;
        player->playerLevel = 19;
        // Exactly the experience that level 19 asks for: meeting the amount is enough to rise,
        // without exceeding it.
        player->expNum = static_cast<float>(GlobalToolBox::ExpOfLevelAt(19));
        player->GetExp();
        ASSERT_EQ(player->playerLevel, 20);
        EXPECT_TRUE(open());
        EXPECT_EQ(offer->reSelectNum, c.topped_up ? 3 : 0);
        EXPECT_EQ(offer->selectTwoNum, c.topped_up ? 1 : 0);
        EXPECT_EQ(offer->isAdYes, c.topped_up);
    }
}

TEST_F(OfferTest, PickTwoAtZeroAsksForTheVideoThenToasts) {
    build(0);
    boot_ads();
    press(0);
    offer->LevelUp();
    offer->selectTwoNum = 0;
    offer->SelectTwo();
    game.frame();
    // The video's single pick-two is still there afterwards, and the re-rolls went from 3 to 6.
    // The player has to press again to use it; a state of -1 means that no pick-two is under way.
    EXPECT_EQ(offer->selectTwoNum, 1);
    EXPECT_EQ(offer->reSelectNum, 6);
    EXPECT_EQ(offer->select_two_state(), -1) << "the refill does not start a pick-two";
    // Back to zero with the video already used, so this press can only be answered by the toast,
    // which comes without waiting for a frame.
    offer->selectTwoNum = 0;
    game.services.toasts.clear();
    offer->SelectTwo();
    EXPECT_EQ(toasts(), std::vector<std::string>{"机会已用完"});
}

// With four of five weapon places filled in a limited stage, one new weapon still fits and a
// second does not. Both tests below turn on that last place.
class PickTwoTest : public OfferTest {
protected:
    // Night stage, four weapons owned, an offer on show.
    void SetUp() override {
        OfferTest::SetUp();
        build(0);
        for (int No : {0, 1, 2, 3}) take(No);
    }
    // Numbers 4 to 11: 0 to 3 are owned already and buffs start at 100. Being static, it can be
    // used as a plain predicate.
    static bool is_new_weapon(int No) { return No >= 4 && No < 12; }
};

TEST_F(PickTwoTest, TakingTheFifthWeaponLocksTheOtherNewWeaponOut) {
    // Left and middle compete for the last weapon place, while the right card is a buff or an
    // owned weapon and needs none.
    draw_until([](const std::vector<int>& s) {
        return is_new_weapon(s[0]) && is_new_weapon(s[1]) && !is_new_weapon(s[2]);
    });
    const auto s = shown();
    offer->SelectTwo();
    // The use is spent on starting, 1 to 0, and the video is still available, hence AD.
    EXPECT_EQ(text(offer->adText[1]), "AD");
    EXPECT_FALSE(offer->AdActionButton[0]->interactable()) << "no re-roll mid pick-two";
    offer->SelectTwo();
    EXPECT_EQ(offer->selectTwoNum, 0) << "a second press mid pick-two is refused";

    ASSERT_TRUE(press(0));
    EXPECT_TRUE(open());
    EXPECT_EQ(offer->select_two_state(), 0);
    EXPECT_FALSE(offer->skillButton[0]->entity().active_self()) << "the first pick is hidden";
    EXPECT_FALSE(pressable(1)) << "a sixth weapon is out";
    EXPECT_FALSE(press(1));
    ASSERT_TRUE(press(2));
    EXPECT_FALSE(offer->is_open());
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    EXPECT_EQ(offer->select_two_state(), -1);
    EXPECT_TRUE(offer->mySkills.contains(s[0]));
    EXPECT_FALSE(offer->mySkills.contains(s[1]));
    EXPECT_TRUE(offer->mySkills.contains(s[2]));
    // Hiding and locking last only for this offer; a card left in that state would be missing from
    // the next one.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pressable(i)) << i;
    EXPECT_TRUE(offer->AdActionButton[0]->interactable());
}

TEST_F(PickTwoTest, NothingLeftToPickGivesTheUseBackWhicheverCardWasFirst) {
    // Each card has its own handler, so the refund is tried from all three.
    for (int first = 0; first < 3; ++first) {
        SCOPED_TRACE(first);
        game.world().set_time_scale(1.0f);
        // Called by hand to rebuild the world, because each round needs four weapons and a fresh
        // use again.
        SetUp();
        draw_until([](const std::vector<int>& s) {
            return std::all_of(s.begin(), s.end(), is_new_weapon);
        });
        offer->SelectTwo();
        game.services.toasts.clear();
        ASSERT_TRUE(press(first));
        // The use went from 1 to 0 on starting and comes back, since the other two cards would
        // both be a sixth weapon. The first pick is kept, which makes five owned items.
        EXPECT_EQ(offer->selectTwoNum, 1);
        EXPECT_EQ(text(offer->adText[1]), "1");
        EXPECT_EQ(toasts(), std::vector<std::string>{"其余2个技能不可选，本次次数恢复"});
        EXPECT_FALSE(offer->is_open());
        EXPECT_EQ(offer->select_two_state(), -1);
        EXPECT_EQ(offer->mySkillsData.size(), 5u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(pressable(i)) << i;
    }
}

TEST_F(OfferTest, TheFillerTakenMidPickTwoEndsItAndAFirstPickGivesTheUseBack) {
    struct Case {
        bool filler_first;
        int uses_after;
    };
    // Filler first means no real second choice was made, so the use returns to 1. With weapon 1
    // taken before it, the filler is the second pick and the use stays spent at 0.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.filler_first);
        game.world().set_time_scale(1.0f);
        build(0, 3, 0);
        for (int i = 0; i < 4; ++i) take(0);
        offer->LevelUp();
        ASSERT_EQ(shown(), (std::vector<int>{1, 2, 200}));
        offer->SelectTwo();
        if (!c.filler_first) {
            ASSERT_TRUE(press(0));
            ASSERT_TRUE(open());
        }
        ASSERT_TRUE(press(2));
        EXPECT_FALSE(offer->is_open());
        EXPECT_EQ(offer->select_two_state(), -1);
        EXPECT_EQ(offer->selectTwoNum, c.uses_after);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(pressable(i)) << i;
        EXPECT_TRUE(offer->AdActionButton[0]->interactable());
        // The next offer is an ordinary one: its own cards are taken.
        offer->LevelUp();
        const int No = shown()[1];
        ASSERT_TRUE(press(1));
        // The filler is not recorded among the owned skills, so only a real item can be looked up
        // there.
        if (No < 200) {
            EXPECT_TRUE(offer->mySkills.contains(No));
        }
        EXPECT_FALSE(offer->is_open());
    }
}

TEST_F(OfferTest, GlobalSuctionCostsAVideoThenPullsGemsHealsAndCloses) {
    // The endless stage, where the suction button is shown.
    build(1);
    boot_ads();
    player->Hp = 20.0f;
    offer->GlobalSuction();
    EXPECT_TRUE(open()) << "nothing before the video is closed";
    EXPECT_FALSE(player->isGlobalSuctionOn);
    // The video's reward arrives with this frame; until then the offer stays open and the player
    // unchanged.
    game.frame();
    EXPECT_FLOAT_EQ(GlobalToolBox::expRangeBuff, 1000.0f);
    EXPECT_TRUE(player->isGlobalSuctionOn);
    EXPECT_FLOAT_EQ(player->Hp, 20.0f + 0.5f * player->HpMax);
    EXPECT_FALSE(offer->is_open());
    EXPECT_EQ(game.world().time_scale(), 1.0f);

    // From now on a level-up heals instead of offering cards.
    player->Hp = 20.0f;
    player->expNum = static_cast<float>(GlobalToolBox::ExpOfLevelAt(player->playerLevel));
    player->GetExp();
    EXPECT_FALSE(offer->is_open());
    EXPECT_FLOAT_EQ(player->Hp, 20.0f + 0.5f * player->HpMax);
    // The range factor is static and would carry over into later tests in the same process, so it
    // is put back.
    GlobalToolBox::expRangeBuff = 1.0f;
}

// The shipped records on the night battle, through its card buttons.
// The badge each card wears, by what the run owns of its item.
TEST(CardBadge, ReadsNewForAnUnownedItemAndTheLevelStepForAnOwnedOne) {
    struct Case {
        int No;
        int owned;
        const char* badge;
    };
    for (const Case& c :
         {Case{0, -1, "新"}, Case{11, 0, "1→2"}, Case{3, 1, "2→3"}, Case{7, 3, "4→5"},
          Case{100, -1, "新"}, Case{111, 1, "2→3"}, Case{200, -1, ""}, Case{-1, -1, ""}}) {
        SCOPED_TRACE(std::to_string(c.No) + " at " + std::to_string(c.owned));
        EXPECT_EQ(game::card_badge(c.No, c.owned), c.badge);
    }
}

// On show: the badge of the card's item as owned at that moment, and its icon.
struct BadgeCase {
    const char* name;
    // Items taken one after another before the card is looked for. A weapon has to come first, as
    // buffs join the pool only after the first pick.
    std::vector<int> taken;
    int card;
    const char* badge;
};

// OfferTest is already a Test, so only the parameter interface is mixed in; TestWithParam would
// bring in a second Test base.
class CardBadgeTest : public OfferTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(CardBadgeTest, EachCardShowsItsIconAndTheBadgeOfWhatIsOwned) {
    const BadgeCase& c = GetParam();
    build(1);
    for (int No : c.taken) take(No);
    // With nothing taken the opening offer is still up and is used as it is; after a take the
    // panel has closed and needs a new level-up.
    if (!offer->is_open()) offer->LevelUp();
    draw_until([&c](const std::vector<int>& s) {
        return std::find(s.begin(), s.end(), c.card) != s.end();
    });
    const auto i = static_cast<std::size_t>(position_of(c.card));
    EXPECT_EQ(offer->badges[i]->text(), c.badge);
    EXPECT_TRUE(offer->badges[i]->entity().active_self());
    // The card shows the record's sprite name with icon_ in front: r4 becomes icon_r4.
    EXPECT_EQ(offer->icons[i]->sprite(), "icon_r" + std::to_string(c.card));
}

INSTANTIATE_TEST_SUITE_P(Cards, CardBadgeTest,
                         ::testing::Values(BadgeCase{"new_weapon", {}, 4, "新"},
                                           BadgeCase{"first_upgrade", {4}, 4, "1→2"},
                                           BadgeCase{"second_upgrade", {4, 4}, 4, "2→3"},
                                           BadgeCase{"new_buff", {4}, 104, "新"},
                                           BadgeCase{"buff_upgrade", {4, 104, 104}, 104, "2→3"}),
                         [](const ::testing::TestParamInfo<BadgeCase>& p) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the suite and hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

TEST_F(OfferTest, FillerCardsWearNoBadge) {
    build(0, 3, 0);
    for (int w = 0; w < 3; ++w) {
        for (int i = 0; i < 4; ++i) take(w);
    }
    offer->LevelUp();  // the next level's offer
    ASSERT_EQ(shown(), (std::vector<int>{200, 200, 200}));
    for (std::size_t i = 0; i < 3; ++i) {
        // The badge's entity is switched off for a filler, while its icon is still shown.
        EXPECT_FALSE(offer->badges[i]->entity().active_self());
        EXPECT_EQ(offer->icons[i]->sprite(), "icon_r200");
    }
}

// The bar lists weapons and buffs, each in the order first taken, at their levels; a row
// fuller than its slots shows its first items.
TEST_F(OfferTest, TheBuildBarListsWhatWasTakenWithLevelsInOrder) {
    build(1);
    EXPECT_TRUE(bar->shown(bar->weaponSlots).empty());
    EXPECT_TRUE(bar->shown(bar->buffSlots).empty());
    // Weapon 4 is taken three times and shows 3, weapon 2 once, buff 101 twice. Taking 4 again
    // after 101 raises its level without moving it in the row.
    for (int No : {4, 101, 4, 2, 101, 4}) take(No);
    EXPECT_EQ(bar->shown(bar->weaponSlots), (std::vector<std::string>{"icon_r4 3", "icon_r2 1"}));
    EXPECT_EQ(bar->shown(bar->buffSlots), (std::vector<std::string>{"icon_r101 2"}));
    // This makes four weapons for three slots and three buffs for two: 7 and 110 are owned but
    // find no slot, and the second 7 does not push an earlier weapon out.
    for (int No : {9, 104, 7, 110, 7}) take(No);
    EXPECT_EQ(bar->shown(bar->weaponSlots),
              (std::vector<std::string>{"icon_r4 3", "icon_r2 1", "icon_r9 1"}));
    EXPECT_EQ(bar->shown(bar->buffSlots), (std::vector<std::string>{"icon_r101 2", "icon_r104 1"}));
}

class FirstOfferTest : public test::BattleTest {};

TEST_F(FirstOfferTest, TheNightOpensOnThreeShippedWeaponsAndTheLeftCardStartsOne) {
    h->services.preferences.set_int("NightLevel", 0);
    h->load("FirstScene");
    LevelUpController& o = offer();
    ASSERT_TRUE(o.is_open());
    EXPECT_EQ(world().time_scale(), 0.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const game::SwordDate* w = o.SwordIntro.at(o.card_no(static_cast<int>(i)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(o.titles[i]->text(), w->swordName);
        EXPECT_EQ(o.content[i]->text(), w->Introducion.at(0));
        // Buff numbers start at 100, so the remainder gives the place in the buff inventory: 103
        // becomes 3.
        const game::SwordDate* b = o.buffInventory.at(w->No_DaPei % 100);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(o.dpText[i]->text(), "进化需搭配" + b->swordName);
    }
    // Noted before the press, as the pool and the card numbers behind it change once the weapon is
    // taken.
    const int left = o.card_no(0);
    ASSERT_TRUE(h->press("SkillButton0"));
    EXPECT_FALSE(o.is_open());
    EXPECT_EQ(world().time_scale(), 1.0f);
    EXPECT_EQ(player().mySkills.level_of(left), 0);
}

}  // namespace
