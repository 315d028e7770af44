// The endless stage's end-of-run bag on the real panel: what drops, comparing, equipping,
// breaking down, the extra bag for a video, leaving; and the file after each of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"
#include "game/meta/talent_file.h"
#include "game/meta/talent_test_kit.h"

namespace {

using game::GlobalToolBox;
using game::TalentData;

// Each test drives the registered panel through the same button presses a player makes, then reads
// the bag, the grid's children, the labels, the toasts and the written file back. The bag lives in
// the controller, while the equipped talents live in GlobalToolBox and so outlast a single run.
class TalentBagTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests index the equipped talents by weapon number, up to 8 here, so the weapon count is
        // settled first. A fatal failure in SetUp keeps gtest from running the test body at all.
        ASSERT_EQ(weapons.SwrodIntroduction.size(), 12u);
        screen.register_in(game.world(), weapons);
    }

    // Opens the screen and ends the run after `seconds`; the panel is on show.
    void end_run(int seconds) {
        // Loading the scene anew on each call lets one test play several runs in a row on the same
        // harness. The frame between the load and game_over is part of the sequence, so keep the
        // order.
        game.load(game::kEndlessScene);
        game.frame();
        screen.game_over(game.world(), seconds);
        game.frame();
    }
    // A run that drops nothing, and then exactly `bag`.
    void end_run_with(std::vector<TalentData> bag) {
        // Zero seconds is zero whole minutes, so the roll made when the panel shows gives an empty
        // bag and ShowBag then supplies the full contents. This keeps random drops out of the
        // tests that need known talents.
        end_run(0);
        talents().ShowBag(std::move(bag));
    }

    game::TalentController& talents() { return *screen.talents; }
    engine::Entity& grid() { return game.find("SlotGrid"); }
    std::vector<engine::Entity*> slots() { return grid().children(); }
    // The range check is an EXPECT because gtest's ASSERT macros need a void function. The short
    // circuit in the return then keeps a bad index from being dereferenced, and the caller's
    // ASSERT_TRUE on the result stops the test.
    bool click_slot(std::size_t i) {
        auto s = slots();
        EXPECT_LT(i, s.size());
        return i < s.size() && s[i]->get<engine::Button>()->click();
    }
    // This is a live reference into process-wide state, so a write through it sets up what the
    // weapon wears, and a value left there is seen by the next run until reset_process_statics is
    // called.
    TalentData& equipped(int weapon) {
        return GlobalToolBox::talentInventory.talentDatas[static_cast<std::size_t>(weapon)];
    }
    std::vector<std::string> toasts() { return game.services.toasts.texts(); }
    int lq() { return game.services.preferences.get_int(game::keys::kLQ); }
    // Null means no file has been written, which the leaving test relies on to show that a refused
    // exit saves nothing.
    const std::string* saved_file() { return test::saved_talent_file(game.services.files); }
    void expect_saved() { test::expect_talents_saved(game.services.files); }
    // The description lines follow a pattern the tests spell out: a numeral, the weapon, a dash
    // and the grade. Weapon 3 at grade 2 gives lines ending in 3-2, so a label shows at once which
    // talent it came from.
    TalentData talent(int weapon, int grade, float damage = 1.2f) {
        return test::made_talent(weapons, weapon, grade, damage);
    }

    // Members are built in this order and destroyed in reverse, so the screen goes before the
    // weapons and the harness it was registered with.
    test::GameHarness game;
    game::Inventory weapons = test::shipped_weapons();
    test::EndlessPanelScreen screen;
};

TEST_F(TalentBagTest, TheBagHoldsOneTalentPerWholeMinuteSurvived) {
    struct Case {
        int seconds;
        std::size_t talents;
        bool small_cells;
    };
    // The seconds sit on both sides of a minute: 59 / 60 gives 0 and 60 / 60 gives 1, while 719 is
    // one second short of twelve minutes and gives 11. 1559 gives 25, the largest bag with normal
    // cells, and 1560 gives 26, the first with small ones.
    const Case cases[] = {{0, 0, false},    {59, 0, false},    {60, 1, false},
                          {719, 11, false}, {1559, 25, false}, {1560, 26, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        end_run(c.seconds);
        EXPECT_EQ(talents().bag().size(), c.talents);
        // This one is fatal because the loop below indexes the slots by the expected count.
        ASSERT_EQ(slots().size(), c.talents);
        for (std::size_t i = 0; i < c.talents; ++i) {
            const auto* slot = slots()[i]->get<game::TalentSlotController>();
            const TalentData& t = talents().bag()[i];
            // numInList ties a slot to its place in the bag, so slot i must show talent i for a
            // click to select the right one.
            EXPECT_EQ(slot->numInList, static_cast<int>(i));
            EXPECT_EQ(slot->talentData.TalentName, t.TalentName);
            EXPECT_EQ(slot->slotImage->sprite(), "talent_grade_" + std::to_string(t.level));
            EXPECT_EQ(slot->slotName->text(), t.TalentName);
            EXPECT_EQ(slot->slotName->color(),
                      game::kTalentTextColors[static_cast<std::size_t>(t.level)]);
        }
        const engine::Vec2 cell = grid().get<engine::GridLayout>()->cell_size();
        EXPECT_EQ(cell == game::kSmallTalentCell, c.small_cells);
    }
}

TEST_F(TalentBagTest, TheBagIsRolledWhenThePanelFirstShowsAndKeptWhenShownAgain) {
    game.load(game::kEndlessScene);
    game.frame();
    EXPECT_TRUE(talents().bag().empty()) << "nothing drops before the run ends";
    screen.game_over(game.world(), 600);
    // The copy is a snapshot. Comparing with the live bag after the panel is hidden and shown
    // would prove nothing if both sides were the same vector.
    const std::vector<TalentData> first = talents().bag();
    ASSERT_EQ(first.size(), 10u);
    screen.panel->set_active(false);
    screen.panel->set_active(true);
    ASSERT_EQ(talents().bag().size(), 10u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The description lines carry the rolled percentages, so a second roll of ten talents
        // would be very unlikely to match them all.
        EXPECT_EQ(talents().bag()[i].Introducion, first[i].Introducion);
    }
}

TEST_F(TalentBagTest, UnderAMinuteNothingDropsBreakingDownPaysNothingAndLeavingSaves) {
    game.services.preferences.set_int(game::keys::kLQ, 40);
    // With no main screen to go to, the press on the back button still saves, but the move fails
    // with a log line and the clock stays stopped.
    game.world().unregister_screen("MainScene");
    end_run(59);
    ASSERT_TRUE(talents().bag().empty());
    ASSERT_TRUE(game.press("BreakDownButton"));
    EXPECT_EQ(lq(), 40);
    // An empty bag still answers the press with a toast naming zero, so the player is told that it
    // was taken.
    EXPECT_EQ(toasts(), std::vector<std::string>{"获得灵气:0"});
    ASSERT_TRUE(game.press("TalentBackButton"));
    expect_saved();
    EXPECT_TRUE(game.services.log.contains("BackMainMenu: no screen named MainScene"));
    EXPECT_EQ(game.world().time_scale(), 0.0f) << "stays on the panel";
}

TEST_F(TalentBagTest, PickingASlotComparesItsGradesLinesWithTheWeaponsTalent) {
    // Only weapon 8 wears a talent, so of the three slots clicked below just the middle one has
    // something to compare with. The other two must show the text for nothing equipped.
    equipped(8) = talent(8, 1);
    end_run_with({talent(3, 2), talent(8, 1), talent(0, 0)});
    struct Case {
        std::size_t slot;
        const char* title;
        const char* lines;
        const char* equipped_title;
        const char* equipped_lines;
    };
    // A talent shows one line more than its grade: grade 2 shows three, grade 1 two and grade 0
    // one. Both titles name the weapon of the clicked talent, even when that weapon has nothing
    // equipped.
    const Case cases[] = {
        {0, "当前选中天赋：紫金葫芦", "一3-2\n二3-2\n三3-2", "当前装备天赋：紫金葫芦", "尚未装备"},
        {1, "当前选中天赋：四象剑", "一8-1\n二8-1", "当前装备天赋：四象剑", "一8-1\n二8-1"},
        {2, "当前选中天赋：青锋剑阵", "一0-0", "当前装备天赋：青锋剑阵", "尚未装备"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ASSERT_TRUE(click_slot(c.slot));
        EXPECT_EQ(talents().currentClickTalentNum, static_cast<int>(c.slot));
        EXPECT_EQ(game.label("currentClickTalentTextTitle"), c.title);
        EXPECT_EQ(game.label("currentClickTalentText"), c.lines);
        EXPECT_EQ(game.label("equipTalentTextTitle"), c.equipped_title);
        EXPECT_EQ(game.label("equipTalentText"), c.equipped_lines);
    }
}

TEST_F(TalentBagTest, EquippingOverATalentSwapsThemAndEquippingAgainSwapsBack) {
    TalentData old = talent(3, 0, 1.05f);
    // The extra fourth line tells a swap of the first three lines from a swap of the whole list.
    // It must stay with the weapon's record and not travel into the bag.
    old.Introducion.push_back("四 stays with its record");
    equipped(3) = old;
    const TalentData picked = talent(3, 2, 1.9f);
    end_run_with({picked, talent(5, 1)});

    ASSERT_TRUE(click_slot(0));
    ASSERT_TRUE(game.press("EquipButton"));
    EXPECT_EQ(equipped(3).level, 2);
    EXPECT_EQ(equipped(3).damageBonus, 1.9f);
    EXPECT_EQ(equipped(3).Introducion,
              (std::vector<std::string>{"一3-2", "二3-2", "三3-2", "四 stays with its record"}));
    ASSERT_EQ(talents().bag().size(), 2u);
    EXPECT_EQ(talents().bag()[0].level, 0) << "the old talent is back in the bag in its place";
    EXPECT_EQ(talents().bag()[0].damageBonus, 1.05f);
    EXPECT_EQ(talents().bag()[0].Introducion,
              (std::vector<std::string>{"一3-0", "二3-0", "三3-0"}));
    EXPECT_EQ(slots()[0]->get<game::TalentSlotController>()->slotImage->sprite(), "talent_grade_0");
    EXPECT_EQ(talents().currentClickTalentNum, 0) << "still selected";
    // The labels are refreshed by the equip itself. The selected place now holds the grade 0
    // talent, so its side shrinks to one line while the equipped side grows to three.
    EXPECT_EQ(game.label("currentClickTalentText"), "一3-0");
    EXPECT_EQ(game.label("equipTalentText"), "一3-2\n二3-2\n三3-2");
    expect_saved();

    // No new click is needed because a swap keeps the selection. The second press therefore
    // exchanges the same pair, and the weapon's record ends up equal to the original, fourth line
    // included.
    ASSERT_TRUE(game.press("EquipButton"));
    EXPECT_EQ(equipped(3).level, 0);
    EXPECT_EQ(equipped(3).damageBonus, 1.05f);
    EXPECT_EQ(equipped(3).Introducion, old.Introducion);
    EXPECT_EQ(talents().bag()[0].damageBonus, 1.9f);
    EXPECT_EQ(talents().bag()[0].Introducion, picked.Introducion);
    expect_saved();
}

// Equipping onto a weapon without a talent takes the talent out of the bag. The selection used
// to stay at its number, now naming the next talent (or none past the end), so a second press
// equipped a talent the player never picked: the selection is cleared instead.
TEST_F(TalentBagTest, EquippingOntoAnEmptySlotTakesTheTalentOutAndClearsTheSelection) {
    for (std::size_t picked : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(picked);
        // The equipped talents outlive a run. Without this reset weapon 3, filled in the first
        // round, would still be equipped in the second, where it is the one expected to be empty.
        game::reset_process_statics();
        end_run_with({talent(3, 1), talent(5, 0)});
        // Both weapon numbers are read before the equip, since taking a talent out shifts the rest
        // of the bag. With two talents, 1 - picked is the place of the other one.
        const int weapon = talents().bag()[picked].index;
        const int other = talents().bag()[1 - picked].index;
        game.services.toasts.clear();

        ASSERT_TRUE(click_slot(picked));
        ASSERT_TRUE(game.press("EquipButton"));
        EXPECT_EQ(equipped(weapon).TalentName, weapons.at(weapon)->swordName);
        // The bag was made with grade 1 at place 0 and grade 0 at place 1, so 1 - picked is also
        // the grade of the picked talent.
        EXPECT_EQ(equipped(weapon).Introducion[0],
                  "一" + std::to_string(weapon) + "-" + std::to_string(1 - int(picked)));
        ASSERT_EQ(talents().bag().size(), 1u);
        EXPECT_EQ(slots().size(), 1u);
        EXPECT_EQ(talents().currentClickTalentNum, -1);
        EXPECT_EQ(game.label("currentClickTalentTextTitle"), "当前选中天赋：");
        EXPECT_EQ(game.label("currentClickTalentText"), "");
        EXPECT_EQ(game.label("equipTalentTextTitle"), "当前装备天赋：");
        EXPECT_EQ(game.label("equipTalentText"), "");
        expect_saved();

        ASSERT_TRUE(game.press("EquipButton"));
        EXPECT_EQ(toasts(), std::vector<std::string>{"请先选中某个掉落的天赋"});
        // Level -1 marks a weapon with no talent.
        EXPECT_EQ(equipped(other).level, -1) << "nothing the player did not pick is equipped";
        EXPECT_EQ(talents().bag().size(), 1u);
    }
}

TEST_F(TalentBagTest, EquippingWithNoneOrAStaleSelectionAsksForAPick) {
    end_run_with({talent(3, 1), talent(5, 0)});
    // For a bag of two, -1 is the usual value for no selection, 2 is the first place past the end,
    // 7 is well past it and -5 is negative without being -1. Each must be caught before it is used
    // as an index.
    for (int stale : {-1, 2, 7, -5}) {
        SCOPED_TRACE(stale);
        game.services.toasts.clear();
        talents().currentClickTalentNum = stale;
        ASSERT_TRUE(game.press("EquipButton"));
        EXPECT_EQ(toasts(), std::vector<std::string>{"请先选中某个掉落的天赋"});
        EXPECT_EQ(talents().bag().size(), 2u);
        EXPECT_EQ(equipped(3).level, -1);
        EXPECT_EQ(equipped(5).level, -1);
        EXPECT_EQ(talents().currentClickTalentNum, -1);
        // The press has already put the selection back to -1, so the stale number is set again to
        // show that the comparison makes its own check.
        talents().currentClickTalentNum = stale;
        talents().TalentComparisonShow();
        EXPECT_EQ(game.label("currentClickTalentTextTitle"), "当前选中天赋：");
        EXPECT_EQ(talents().currentClickTalentNum, -1);
    }
}

TEST_F(TalentBagTest, BreakingDownPaysThirtySixtyOrAHundredATalentAndEmptiesTheBag) {
    struct Case {
        std::vector<int> grades;
        int paid;
    };
    // Grades 0, 1 and 2 pay 30, 60 and 100. The first bag gives 30 + 30 + 100 = 160 and the third
    // 100 + 100 + 60 + 30 = 290.
    const Case cases[] = {{{0, 0, 2}, 160}, {{1}, 60}, {{2, 2, 1, 0}, 290}, {{}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        game::reset_process_statics();
        game.services.toasts.clear();
        game.services.preferences.set_int(game::keys::kLQ, 1000);
        std::vector<TalentData> bag;
        // The bag's size before the push serves as the weapon number, so the talents belong to
        // weapons 0, 1, 2 and so on.
        for (int g : c.grades) bag.push_back(talent(static_cast<int>(bag.size()), g));
        end_run_with(bag);
        // A selection is made first so that the checks on -1 and the blank labels show it being
        // cleared, not merely never set.
        if (!bag.empty()) {
            ASSERT_TRUE(click_slot(0));
        }

        ASSERT_TRUE(game.press("BreakDownButton"));
        EXPECT_EQ(lq(), 1000 + c.paid);
        EXPECT_EQ(toasts(), std::vector<std::string>{"获得灵气:" + std::to_string(c.paid)});
        EXPECT_TRUE(talents().bag().empty());
        EXPECT_TRUE(slots().empty());
        EXPECT_EQ(talents().currentClickTalentNum, -1);
        EXPECT_EQ(game.label("currentClickTalentTextTitle"), "当前选中天赋：");
        EXPECT_EQ(game.label("equipTalentText"), "");
    }
}

// The design saved only when the panel was left, so a process killed after an equip lost it,
// and one killed after a break-down kept the talent that had just been sold: each equip is
// saved at once, and a break-down saves before it pays.
TEST_F(TalentBagTest, EveryEquipIsSavedAtOnceAndABreakDownSavesBeforeItPays) {
    end_run_with({talent(3, 1), talent(5, 0), talent(7, 2)});
    ASSERT_TRUE(click_slot(0));
    ASSERT_TRUE(game.press("EquipButton"));
    expect_saved();

    // This equip cannot be written; the break-down writes it before paying.
    game.services.files.set_fail_writes(true);
    // The first equip took weapon 3's talent out and cleared the selection, so a new click is
    // needed, and place 0 is now weapon 5.
    ASSERT_TRUE(click_slot(0));
    ASSERT_TRUE(game.press("EquipButton"));
    ASSERT_EQ(equipped(5).level, 0);
    game.services.files.set_fail_writes(false);
    const std::string* before = saved_file();
    ASSERT_NE(before, nullptr);
    // The file must exist from the first equip and yet differ from memory. Otherwise the save
    // expected after the break-down could pass without anything being written.
    ASSERT_NE(*before, game::talent_file_text(GlobalToolBox::talentInventory));
    ASSERT_TRUE(game.press("BreakDownButton"));
    expect_saved();
}

TEST_F(TalentBagTest, LeavingNeedsAnEmptyBagThenSavesAndGoesToTheMainScreen) {
    // The round without a main screen has to come second, because the harness is shared and
    // unregistering the screen is not undone.
    for (bool has_main : {true, false}) {
        SCOPED_TRACE(has_main);
        game::reset_process_statics();
        game.services.toasts.clear();
        // The file left by the previous round would hide whether the refused exit wrote one.
        game.services.files.remove(game::kTalentFileName);
        if (!has_main) game.world().unregister_screen("MainScene");
        end_run_with({talent(3, 1)});

        ASSERT_TRUE(game.press("TalentBackButton"));
        EXPECT_EQ(toasts(), std::vector<std::string>{"不要忘记分解不需要的天赋哦"});
        EXPECT_EQ(saved_file(), nullptr);
        EXPECT_EQ(game.world().time_scale(), 0.0f);

        ASSERT_TRUE(game.press("BreakDownButton"));
        ASSERT_TRUE(game.press("TalentBackButton"));
        expect_saved();
        EXPECT_EQ(game.world().time_scale(), has_main ? 1.0f : 0.0f);
        // The clock runs again at the press, but the screen name is read only after a frame has
        // carried out the change.
        game.frame();
        EXPECT_EQ(game.world().screen_name(), has_main ? "MainScene" : game::kEndlessScene);
    }
}

TEST_F(TalentBagTest, TheExtraBagComesOnceAfterTheVideoAndOnlyForAnEmptyBag) {
    game.services.settings.ad_app_id = "a1b2c3d4e5f6a7";
    game.services.settings.ad_key = "0123456789abcdef0123456789abcdef";
    game.services.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
    end_run(180);
    // The SDK is set up first, then the video is requested, and the frame after that lets it load.
    // The press further down can only show a video that is ready.
    game::RewardAdScript::InitSDK(*screen.box);
    game::RewardAdScript::LoadRewardAD(game.world());
    game.frame();  // the video loads
    auto shows = [&] {
        int n = 0;
        for (const auto& call : game.services.ads.calls())
            n += call.kind == engine::FakeRewardedAds::CallKind::Show;
        return n;
    };

    // 180 seconds dropped three talents, so the bag is not empty. The press is refused with the
    // same reminder as leaving gives, and no video is spent.
    ASSERT_TRUE(game.press("AgainTalentButton"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"不要忘记分解不需要的天赋哦"});
    EXPECT_EQ(shows(), 0);
    EXPECT_EQ(talents().bag().size(), 3u);

    ASSERT_TRUE(game.press("BreakDownButton"));
    ASSERT_TRUE(game.press("AgainTalentButton"));
    game.frame();  // the video plays and closes
    EXPECT_EQ(shows(), 1);
    EXPECT_EQ(talents().bag().size(), 3u) << "a fresh bag for the same minutes";
    EXPECT_EQ(slots().size(), 3u);
    EXPECT_FALSE(game.find("AgainTalentButton").get<engine::Button>()->interactable());

    ASSERT_TRUE(game.press("BreakDownButton"));
    // press returns false here because the button is no longer interactable, so the bag stays
    // empty and the show count stays at 1.
    EXPECT_FALSE(game.press("AgainTalentButton")) << "one extra bag a run";
    game.frame();
    EXPECT_EQ(shows(), 1);
    EXPECT_TRUE(talents().bag().empty());
}

}  // namespace
