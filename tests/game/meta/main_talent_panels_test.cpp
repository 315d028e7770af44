// The main screen's talent panel: the equipped view, the ad draws and their daily count
// against the device date, a slot press in each grid, equipping from the ad bag, and that no
// way out of the panel throws a paid bag away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/main_talent_panels.h"
#include "game/meta/main_talent_screen.h"
#include "common/readability.h"
#include "game/meta/talent_file.h"
#include "game/meta/talent_test_kit.h"

namespace {

using game::GlobalToolBox;
using game::TalentData;

// Drives the real talent panel by pressing its buttons and slots, then reads the outcome from
// labels, toasts, saved preferences, the talent file and the panel's bag. A test first sets up
// saved values and equipped talents, then calls enter() to build the screen and ready a video, and
// then opens the equipped view or the ad face. The daily count follows the device date when the ad
// face is shown, so a test that moves the clock must show the face again before it reads the
// count. A bag that still holds talents blocks both the next draw and every way out, which is why
// breaking the bag down comes between draws.
constexpr const char* kBreakDownFirst = "不要忘记分解不需要的天赋哦";

// The harness and its services live for one test, so a test that loops over cases clears the
// preferences and enters the screen again for each case.
class MainTalentPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // shipped_weapons() returns an empty inventory when the records do not load; stopping here
        // keeps the tests from looking up weapons 0 to 11 in it.
        ASSERT_EQ(weapons.SwrodIntroduction.size(), 12u);
        game.services.settings.ad_app_id = "a1b2c3d4e5f6a7";
        game.services.settings.ad_key = "0123456789abcdef0123456789abcdef";
        game.services.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
        // This only registers the screen. Its pointers stay null until enter() loads it, which
        // leaves a test room to set preferences and equipped talents first.
        screen.register_in(game.world(), weapons);
    }

    // The main screen entered (first-run defaults applied), the video ready, the panel closed.
    void enter() {
        // Each load builds the panel anew and refills the pointers in screen, so anything taken
        // from them before a second enter() must be fetched again.
        game.load(test::MainTalentScreen::kName);
        game.frame();
        // Needs the date service the load has just created, so it cannot move above it.
        game::RewardAdScript::InitSDK(*screen.dates);
        game::RewardAdScript::LoadRewardAD(game.world());
        game.frame();
        // Tests compare the whole toast list, so whatever entering the screen posted must not be
        // in it.
        game.services.toasts.clear();
    }
    void open_panel() { screen.panel->set_active(true); }
    void open_ad_face() {
        open_panel();
        ASSERT_TRUE(game.press("TalentPanelADButton"));
    }
    // Presses the draw button and plays the video to its end, and the next one loads; false
    // when the press is refused.
    bool draw() {
        // True means the button took the press, not that a video played: with talents still in the
        // bag the press is taken and answered by a toast.
        const bool pressed = game.press("againTalentButton");
        game.frame();
        game.frame();
        return pressed;
    }
    void set_today(int year, int month, int day) {
        // Noon, so moving the clock by whole days lands on noon of another date, well away from
        // midnight.
        game.services.clock.set(engine::LocalDateTime{year, month, day, 12, 0, 0});
    }
    // The ad face shown again, as the player does by leaving and coming back.
    void reshow_ad_face() {
        engine::Entity& face = *screen.main->talentPanelAd.get();
        face.set_active(false);
        face.set_active(true);
    }

    int shows() {
        int n = 0;
        // Show calls alone are counted; the loads made on entering and after each video are left
        // out.
        for (const auto& call : game.services.ads.calls())
            n += call.kind == engine::FakeRewardedAds::CallKind::Show;
        return n;
    }
    int draws_today() { return game.services.preferences.get_int(game::keys::kTalentQDNums); }
    // This is the daily limit's switch alone. The button stays on while the bag holds talents,
    // although a press then draws nothing.
    bool can_draw() { return game.find("againTalentButton").get<engine::Button>()->interactable(); }
    std::vector<std::string> toasts() { return game.services.toasts.texts(); }
    std::vector<engine::Entity*> slots(const char* grid) {
        engine::Entity* g = game.world().find_with_tag(grid);
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value;
        // the empty list below stands in for the missing grid.
        EXPECT_NE(g, nullptr) << grid;
        return g ? g->children() : std::vector<engine::Entity*>{};
    }
    bool click_slot(const char* grid, std::size_t i) {
        auto s = slots(grid);
        EXPECT_LT(i, s.size());
        // The range is tested again because a failed EXPECT does not stop the function, and s[i]
        // would then read past the end.
        return i < s.size() && s[i]->get<engine::Button>()->click();
    }
    // A reference into the static list, indexed by weapon, so a test can equip a talent by
    // assigning to it before the screen exists.
    TalentData& equipped(int weapon) {
        return GlobalToolBox::talentInventory.talentDatas[static_cast<std::size_t>(weapon)];
    }
    void expect_saved() { test::expect_talents_saved(game.services.files); }
    // A talent of grade g has g + 1 lines, each naming weapon and grade: talent(3, 2) reads 一3-2,
    // 二3-2, 三3-2.
    TalentData talent(int weapon, int grade) { return test::made_talent(weapons, weapon, grade); }

    test::GameHarness game;
    game::Inventory weapons = test::shipped_weapons();
    test::MainTalentScreen screen;
};

// The first-run date is long past, so the first showing resets whatever count was left.
TEST_F(MainTalentPanelsTest, TheFirstShowingResetsTheCountAndEachDrawDropsTheBestMinutes) {
    struct Case {
        int left_over;  // -1: never saved
        int minutes;    // -1: the first-run value
        std::size_t talents;
        bool small_cells;
    };
    // In turn: nothing saved, a used-up count from an earlier day, and a 26-minute best that fills
    // the bag with 26 talents instead of 5.
    const Case cases[] = {{-1, -1, 5, false}, {5, -1, 5, false}, {3, 26, 26, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left_over);
        // The cases share one harness, so each drops what the last one left. The values below are
        // saved before enter(), since the first-run defaults fill only absent keys.
        game::reset_process_statics();
        game.services.preferences.clear();
        if (c.left_over >= 0)
            game.services.preferences.set_int(game::keys::kTalentQDNums, c.left_over);
        if (c.minutes >= 0)
            game.services.preferences.set_int(game::keys::kEndlessSurviveTime, c.minutes);
        enter();
        open_ad_face();

        // The first-run date is 2023-01-01 and the device says 2024-01-01, so a left-over 5 or 3
        // goes back to 0 and today's date is saved.
        EXPECT_EQ(draws_today(), 0);
        EXPECT_EQ(game.services.preferences.get_string(game::keys::kNetWorkDateTalent),
                  "2024-01-01");
        EXPECT_EQ(screen.draws->NetworkDate(), "2024-01-01");
        EXPECT_EQ(game.label("canGetNumText"), "今日已获取0/5次");
        EXPECT_EQ(game.label("endlessSurviveTimeText"),
                  "当前可获取无尽第" + std::to_string(c.talents) + "分钟的奖励");
        EXPECT_TRUE(can_draw());

        // Shows add up over the three cases, so each case checks the difference.
        const int before = shows();
        ASSERT_TRUE(draw());
        EXPECT_EQ(shows(), before + 1);
        EXPECT_EQ(screen.draws->bag().size(), c.talents);
        EXPECT_EQ(slots("MyTalentADGrid").size(), c.talents);
        const engine::Vec2 cell =
            game.world().find_with_tag("MyTalentADGrid")->get<engine::GridLayout>()->cell_size();
        // 26 slots take the small cell and 5 do not; where between them the size switches is not
        // pinned here.
        EXPECT_EQ(cell == game::kSmallTalentCell, c.small_cells);
        EXPECT_EQ(draws_today(), 1);
        EXPECT_EQ(game.label("canGetNumText"), "今日已获取1/5次");
    }
}

TEST_F(MainTalentPanelsTest, AfterTheFifthDrawTheButtonStaysOffUntilTheDateChanges) {
    enter();
    open_ad_face();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(draw());
        EXPECT_EQ(draws_today(), n);
        // Read before the bag is broken down, so after the fifth draw the count alone has turned
        // the button off.
        EXPECT_EQ(can_draw(), n < 5);
        // Without this the next press would meet the full bag, and neither the video nor the count
        // would move.
        ASSERT_TRUE(game.press("ADBreakDownButton"));
    }
    EXPECT_EQ(game.label("canGetNumText"), "今日已获取5/5次");
    EXPECT_FALSE(draw());
    EXPECT_EQ(shows(), 5);

    // Later the same day, on every showing: the face, the panel, the screen entered again.
    reshow_ad_face();
    EXPECT_FALSE(can_draw());
    screen.panel->set_active(false);
    screen.panel->set_active(true);
    EXPECT_FALSE(can_draw());
    // Entering again applies the first-run defaults over a saved count and date, and both must
    // come through unchanged.
    enter();
    open_ad_face();
    EXPECT_FALSE(can_draw());
    EXPECT_EQ(game.label("canGetNumText"), "今日已获取5/5次");

    set_today(2024, 1, 2);
    reshow_ad_face();
    EXPECT_TRUE(can_draw());
    EXPECT_EQ(draws_today(), 0);
    EXPECT_EQ(game.label("canGetNumText"), "今日已获取0/5次");
    EXPECT_TRUE(draw());
    EXPECT_EQ(shows(), 6);
}

// A device date moved back keeps the count and the button as they were, and saves the earlier
// date, so the next day after it resets: the limit is never locked until the old date returns.
TEST_F(MainTalentPanelsTest, ADateMovedBackKeepsTheCountWithoutLockingTheLimit) {
    struct Case {
        int used;
        int back_days;
    };
    // From 2024-06-15 these go back to 2024-06-14, to 2023-06-16 (a leap day lies between) and to
    // 2024-05-16. The last case has draws left, so its button must stay on.
    for (const Case c : {Case{5, 1}, Case{5, 365}, Case{2, 30}}) {
        SCOPED_TRACE(std::to_string(c.used) + " used, back " + std::to_string(c.back_days));
        game.services.preferences.clear();
        set_today(2024, 6, 15);
        enter();
        open_ad_face();
        for (int n = 0; n < c.used; ++n) {
            ASSERT_TRUE(draw());
            ASSERT_TRUE(game.press("ADBreakDownButton"));
        }

        game.services.clock.advance(-std::int64_t{c.back_days} * 86400);
        // Kept now, because the clock moves again before the case ends.
        const std::string moved_to = engine::to_date_string(game.services.clock.now());
        reshow_ad_face();
        EXPECT_EQ(draws_today(), c.used);
        EXPECT_EQ(can_draw(), c.used < 5);
        EXPECT_EQ(game.label("canGetNumText"), "今日已获取" + std::to_string(c.used) + "/5次");
        EXPECT_EQ(game.services.preferences.get_string(game::keys::kNetWorkDateTalent), moved_to);

        // One day past the date just saved. With 365 days back that is 2023-06-17, later than the
        // saved 2023-06-16, so the count resets; had 2024-06-15 stayed saved, the limit would have
        // held for another year.
        game.services.clock.advance(86400);
        reshow_ad_face();
        EXPECT_EQ(draws_today(), 0);
        EXPECT_TRUE(can_draw());
    }
}

TEST_F(MainTalentPanelsTest, WithoutADateServiceTheCountStandsAndTheLogSaysWhy) {
    game.services.preferences.set_int(game::keys::kTalentQDNums, 5);
    enter();
    // Destroyed after enter(), which needs the service to start the ads; screen.dates must not be
    // used from here on.
    game.world().destroy(screen.dates->entity());
    game.frame();
    open_ad_face();
    EXPECT_EQ(draws_today(), 5);
    EXPECT_FALSE(can_draw());
    // Still the first-run date: with a date service this showing would have saved today's date and
    // set the 5 back to 0.
    EXPECT_EQ(game.services.preferences.get_string(game::keys::kNetWorkDateTalent), "2023-01-01");
    EXPECT_TRUE(game.services.log.contains("GetTalentByAd: no date service; the count stands"));
}

TEST_F(MainTalentPanelsTest, ADrawIsRefusedWhileTheBagHoldsTalents) {
    enter();
    open_ad_face();
    ASSERT_TRUE(draw());
    ASSERT_EQ(screen.draws->bag().size(), 5u);
    // A copy, so that the later comparison is with the bag as it was drawn.
    const std::vector<TalentData> bag = screen.draws->bag();

    // The press itself succeeds because the count leaves the button on. The refusal shows in the
    // toast, in the unchanged show and draw counts, and in the bag.
    ASSERT_TRUE(draw());
    EXPECT_EQ(toasts(), std::vector<std::string>{kBreakDownFirst});
    EXPECT_EQ(shows(), 1);
    EXPECT_EQ(draws_today(), 1);
    ASSERT_EQ(screen.draws->bag().size(), 5u);
    EXPECT_EQ(screen.draws->bag()[0].Introducion, bag[0].Introducion);
}

TEST_F(MainTalentPanelsTest, TheEquippedViewShowsASlotForEachEquippedTalentAndItsLines) {
    // Equipped out of order on purpose, so the slots can come out as 0, 3, 8 only by following the
    // weapon index.
    equipped(3) = talent(3, 2);
    equipped(8) = talent(8, 1);
    equipped(0) = talent(0, 0);
    enter();
    open_panel();
    const auto shown = slots("MyTalentGrid");
    ASSERT_EQ(shown.size(), 3u) << "no slot for the nine empty weapons";
    struct Case {
        int weapon;
        const char* title;
        const char* lines;
    };
    const Case cases[] = {
        {0, "当前选中天赋：青锋剑阵", "一0-0"},
        {3, "当前选中天赋：紫金葫芦", "一3-2\n二3-2\n三3-2"},
        {8, "当前选中天赋：四象剑", "一8-1\n二8-1"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.weapon);
        const auto* slot = shown[i]->get<game::TalentSlotController>();
        EXPECT_EQ(slot->talentData.index, c.weapon) << "in weapon order";
        EXPECT_EQ(slot->slotImage->sprite(),
                  "talent_grade_" + std::to_string(equipped(c.weapon).level));
        EXPECT_EQ(slot->slotName->text(), weapons.at(c.weapon)->swordName);
        ASSERT_TRUE(click_slot("MyTalentGrid", i));
        // The equipped view keeps the weapon index, not the slot's position: clicking the second
        // slot gives 3.
        EXPECT_EQ(screen.mine->currentClickTalentIndex, c.weapon);
        EXPECT_EQ(game.label("MyTalentClickTitle"), c.title);
        EXPECT_EQ(game.label("MyTalentClickText"), c.lines);
        EXPECT_EQ(screen.draws->currentClickTalentNum, -1) << "the ad face is not touched";
    }

    // Shown again after a change, it shows the list as it is.
    equipped(0) = game::empty_talent_slot(0);
    screen.panel->set_active(false);
    open_panel();
    EXPECT_EQ(slots("MyTalentGrid").size(), 2u);
}

// Nothing equipped: the view says where talents come from instead of standing empty; the
// hint goes once a talent is equipped.
TEST_F(MainTalentPanelsTest, AnEmptyEquippedViewSaysWhereTalentsComeFrom) {
    enter();
    open_panel();
    EXPECT_TRUE(slots("MyTalentGrid").empty());
    EXPECT_EQ(game.label("MyTalentClickText"), "尚未装备天赋：无尽试炼结束时与天赋抽取中可得");
    // Changed while the panel is open, so the hint can go only once the panel is hidden and shown
    // again. The text is then empty because no slot has been clicked.
    equipped(5) = talent(5, 1);
    screen.panel->set_active(false);
    open_panel();
    EXPECT_EQ(game.label("MyTalentClickText"), "");
}

TEST_F(MainTalentPanelsTest, AnAdSlotComparesAndEquipsSavingTheTalentFile) {
    equipped(8) = talent(8, 0);
    enter();
    open_ad_face();
    // Puts two known talents in the bag without a draw. Weapon 3 has nothing equipped and weapon 8
    // has grade 0, which covers both outcomes of equipping.
    screen.draws->ShowBag({talent(3, 2), talent(8, 1)});

    ASSERT_TRUE(game.press("ADEquipButton"));
    EXPECT_EQ(toasts(), std::vector<std::string>{"请先选中某个天赋"});

    ASSERT_TRUE(click_slot("MyTalentADGrid", 1));
    // Here the number is the position in the bag, 1, and not the weapon, 8.
    EXPECT_EQ(screen.draws->currentClickTalentNum, 1);
    EXPECT_EQ(screen.mine->currentClickTalentIndex, -1) << "the equipped view is not touched";
    EXPECT_EQ(game.label("currentClickTalentTextTitle"), "当前选中天赋：四象剑");
    EXPECT_EQ(game.label("currentClickTalentText"), "一8-1\n二8-1");
    // The talent now equipped for the same weapon, shown next to the picked one for comparison.
    EXPECT_EQ(game.label("equipTalentText"), "一8-0");

    ASSERT_TRUE(game.press("ADEquipButton"));
    EXPECT_EQ(equipped(8).level, 1);
    EXPECT_EQ(screen.draws->bag()[1].level, 0) << "the old talent back in its place";
    expect_saved();

    ASSERT_TRUE(click_slot("MyTalentADGrid", 0));
    ASSERT_TRUE(game.press("ADEquipButton"));
    EXPECT_EQ(equipped(3).level, 2);
    // Weapon 3 had nothing to hand back, so the entry leaves the bag; the old grade 0 talent of
    // weapon 8 is what remains.
    EXPECT_EQ(screen.draws->bag().size(), 1u);
    expect_saved();

    // Back on the equipped view, both are there.
    ASSERT_TRUE(game.press("ADBreakDownButton"));
    // Accepted because the bag was broken down first; with a talent left in it the ad face would
    // stay.
    ASSERT_TRUE(game.press("ADBackButton"));
    EXPECT_EQ(slots("MyTalentGrid").size(), 2u);
}

TEST_F(MainTalentPanelsTest, TheBagSurvivesThePanelHiddenAndShown) {
    enter();
    open_ad_face();
    ASSERT_TRUE(draw());
    const std::vector<TalentData> bag = screen.draws->bag();
    // Selects a slot so the checks below can show that a new showing drops the selection while it
    // keeps the bag.
    ASSERT_TRUE(click_slot("MyTalentADGrid", 0));

    screen.panel->set_active(false);
    open_panel();
    ASSERT_TRUE(screen.main->talentPanelAd.get()->active()) << "back on the face it was left on";
    ASSERT_EQ(screen.draws->bag().size(), bag.size());
    for (std::size_t i = 0; i < bag.size(); ++i)
        EXPECT_EQ(screen.draws->bag()[i].Introducion, bag[i].Introducion);
    EXPECT_EQ(slots("MyTalentADGrid").size(), bag.size());
    EXPECT_EQ(screen.draws->currentClickTalentNum, -1);
    EXPECT_EQ(game.label("currentClickTalentTextTitle"), "当前选中天赋：");
    EXPECT_EQ(draws_today(), 1) << "showing again counts nothing";
    EXPECT_EQ(game.label("canGetNumText"), "今日已获取1/5次");
}

// The design's back from the ad face checked nothing: it hid a bag the draw had been counted
// for, and the panel's own back or a stage button then left the screen with it.
TEST_F(MainTalentPanelsTest, NoWayOutOfThePanelLeavesAPaidBagBehind) {
    enter();
    open_ad_face();
    ASSERT_TRUE(draw());
    ASSERT_EQ(draws_today(), 1);
    engine::Entity& view = *screen.main->talentPanel.get();
    engine::Entity& face = *screen.main->talentPanelAd.get();

    struct Way {
        const char* name;
        std::function<void()> take;
    };
    const Way ways[] = {
        {"the panel's switch back", [&] { screen.main->TalentPanelADBackButtonDown(); }},
        {"the ad face's back", [&] { EXPECT_TRUE(game.press("ADBackButton")); }},
        {"the main screen's back", [&] { EXPECT_FALSE(screen.main->CanLeave()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Cleared for each way, so each must post the message itself, and exactly once.
        game.services.toasts.clear();
        way.take();
        EXPECT_EQ(toasts(), std::vector<std::string>{kBreakDownFirst});
        EXPECT_TRUE(face.active());
        EXPECT_FALSE(view.active());
        EXPECT_EQ(screen.draws->bag().size(), 5u);
    }

    // Removed so that expect_saved() below cannot be met by a copy written before the break down.
    game.services.files.remove(game::kTalentFileName);
    ASSERT_TRUE(game.press("ADBreakDownButton"));
    // Drops anything the break down posted; the empty list below then speaks for leaving alone.
    game.services.toasts.clear();
    EXPECT_TRUE(screen.main->CanLeave());
    screen.main->TalentPanelADBackButtonDown();
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(face.active());
    EXPECT_TRUE(view.active());
    expect_saved();
    ASSERT_TRUE(game.press("MyTalentBackButton"));
    EXPECT_FALSE(screen.panel->active());
    // The screen's back raises this only after CanLeave() agrees, in the same step that hides the
    // panel.
    EXPECT_EQ(screen.left, 1);
}

TEST_F(MainTalentPanelsTest, EveryTextIsAtLeastFortyPixelsAndStandsOutFromItsPicture) {
    // Every weapon is equipped, so slot i is weapon i. Slot 2, clicked below, has grade 2 and so
    // the full three lines of text.
    for (int weapon = 0; weapon < 12; ++weapon) equipped(weapon) = talent(weapon, weapon % 3);
    enter();
    open_panel();
    ASSERT_TRUE(click_slot("MyTalentGrid", 2));
    engine::Entity& face = *screen.main->talentPanelAd.get();
    // Shown directly, because the panel's button would hide the equipped view; with both faces up,
    // the texts of both are gathered in one pass.
    face.set_active(true);
    std::vector<TalentData> bag;
    for (int i = 0; i < 25; ++i) bag.push_back(talent(i % 12, i % 3));
    screen.draws->ShowBag(bag);
    ASSERT_TRUE(click_slot("MyTalentADGrid", 2));

    std::vector<const engine::Entity*> texts;
    test::texts_of(*screen.panel, texts);
    // At least 51 texts: one for each of the 12 and 25 slots and 14 more. A search that found too
    // few would otherwise let the readability check pass on almost nothing.
    ASSERT_GE(texts.size(), 12u + 25u + 4u + 10u);
    test::expect_readable(texts, test::shipped_sprites());

    // Inside the card, and no two texts of a face on top of each other.
    const engine::Rect card = game.find("Frame").get<engine::UiRect>()->canvas_rect();
    // The comparisons are strict, so boxes that merely share an edge, one ending at x = 100 where
    // the next begins, do not count as overlapping.
    auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.top_left().x < b.bottom_right().x && b.top_left().x < a.bottom_right().x &&
               a.top_left().y < b.bottom_right().y && b.top_left().y < a.bottom_right().y;
    };
    // The faces take turns in the same card, so texts are compared within a face and never across
    // the two.
    for (engine::Entity* f : {screen.main->talentPanel.get(), &face}) {
        std::vector<const engine::Entity*> mine;
        // Direct children only: a grid stands for all its slots, whose own places are checked in
        // the last loop.
        for (const engine::Entity* c : f->children())
            if (c->get<engine::Text>() || c->get<engine::GridLayout>()) mine.push_back(c);
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const engine::Rect r = mine[i]->get<engine::UiRect>()->canvas_rect();
            EXPECT_TRUE(test::rect_inside(card, r)) << mine[i]->name();
            for (std::size_t j = i + 1; j < mine.size(); ++j) {
                EXPECT_FALSE(overlap(r, mine[j]->get<engine::UiRect>()->canvas_rect()))
                    << mine[i]->name() << " and " << mine[j]->name();
            }
        }
    }
    for (const char* grid : {"MyTalentGrid", "MyTalentADGrid"}) {
        const engine::Rect g =
            game.world().find_with_tag(grid)->get<engine::UiRect>()->canvas_rect();
        for (const engine::Entity* slot : slots(grid))
            EXPECT_TRUE(test::rect_inside(g, slot->get<engine::UiRect>()->canvas_rect())) << grid;
    }
}

}  // namespace
