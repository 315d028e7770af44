/*
 * Checks the rules of GlobalToolBox in two ways. The helper tests call it directly on small tables
 * of inputs. The RunClockTest cases write saved progress, build a battle screen for a mode and a
 * night offset, and then advance simulated time while reading the clock label, the saved night and
 * the outgoing requests. Buffs, the player position and the wall distance are static, so they
 * outlive a single test. A value that the run start copies from saved progress therefore has to be
 * written before build().
 */
#include "game/core/global_tool_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/frontend/menu_screen_fixture.h"
#include "game/frontend/saved_progress.h"

namespace {

using game::GlobalToolBox;

// --- helpers -----------------------------------------------------------------------------

TEST(ToolBoxHelpers, GetVerticalDirIsAUnitNormalWithNonNegativeY) {
    struct Case {
        engine::Vec2 dir;
        engine::Vec2 expect;
    };
    // Of the two perpendiculars, the one pointing up is expected: (-3, -4) has length 5, giving
    // (4, -3)/5 or (-4, 3)/5, and the second wins as (-0.8, 0.6). For a vertical direction both
    // have y 0, and (1, 0) is the fixed choice. The zero vector gives the same answer instead of a
    // division by zero.
    const Case cases[] = {
        {{0.0f, 5.0f}, {1.0f, 0.0f}},
        {{0.0f, 0.0f}, {1.0f, 0.0f}},
        {{1.0f, 1.0f}, {-0.70710678f, 0.70710678f}},
        {{-1.0f, 1.0f}, {0.70710678f, 0.70710678f}},
        {{2.0f, 0.0f}, {0.0f, 1.0f}},
        {{-3.0f, -4.0f}, {-0.8f, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir (" << c.dir.x << ", " << c.dir.y << ")");
        engine::Vec2 v = GlobalToolBox::GetVerticalDir(c.dir);
        EXPECT_NEAR(v.x, c.expect.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expect.y, 1e-4f);
    }
}

TEST(ToolBoxHelpers, GeDataFromLevelCyclesAttackHpReductionRegeneration) {
    struct Case {
        int level;
        std::array<int, 4> expect;
    };
    // Levels are dealt out one at a time over the four slots, starting again at the first after
    // the fourth. Level 7 is one full round of four plus three more, so the first three slots hold
    // 2 and the last holds 1.
    const Case cases[] = {
        {0, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {4, {1, 1, 1, 1}},
        {5, {2, 1, 1, 1}}, {7, {2, 2, 2, 1}}, {8, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(GlobalToolBox::geDataFromLevel(c.level), c.expect);
    }
}

TEST(ToolBoxHelpers, SecondsToMinuteHasNoPadding) {
    const GlobalToolBox box;
    // The seconds part is the plain remainder: 65 is 1 minute and 5 seconds, shown as "1:5" and
    // not "1:05". The clock tests further down expect the same form.
    const std::pair<int, const char*> cases[] = {
        {479, "7:59"}, {65, "1:5"}, {0, "0:0"}, {600, "10:0"}, {5, "0:5"}, {3599, "59:59"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(box.SecondsToMinute(s), text) << s;
}

TEST(ToolBoxHelpers, ExpTableMatchesItsTwoPieces) {
    const auto& t = GlobalToolBox::ExpOflevel;
    // An assertion, because the reads below go up to index 418 and would run past a shorter table.
    ASSERT_EQ(t.size(), 419u);
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t[3], 13);
    EXPECT_EQ(t[17], 91);
    // The two pieces meet here with the same value, 100, at indices 18 and 19. From there each
    // entry adds 15, so index 418 holds 100 + 399 * 15 = 6085. The sorted check below still
    // passes, as it allows equal neighbours.
    EXPECT_EQ(t[18], 100);
    EXPECT_EQ(t[19], 100);
    EXPECT_EQ(t[20], 115);
    EXPECT_EQ(t[21], 130);
    EXPECT_EQ(t[418], 6085);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    // Past the table the requirement keeps its last slope instead of reading off the end.
    EXPECT_EQ(GlobalToolBox::ExpOfLevelAt(418), 6085);
    // One step past the end adds the same 15 to 6085. A negative level reads as the first entry,
    // 3.
    EXPECT_EQ(GlobalToolBox::ExpOfLevelAt(419), 6100);
    EXPECT_EQ(GlobalToolBox::ExpOfLevelAt(-1), 3);
}

TEST(ToolBoxHelpers, RandomNumberWithoutEnoughRoomListsTheRangeWithoutDrawing) {
    struct Case {
        int min, max, n;
        std::vector<int> expect;
    };
    // The upper end is excluded, so 0..3 holds three values and asking for three leaves nothing to
    // choose. An empty range (5..5) and a reversed one (7..4) both give an empty list, even when
    // fewer values come back than were asked for.
    const Case cases[] = {
        {0, 3, 3, {0, 1, 2}}, {0, 2, 3, {0, 1}},       {5, 5, 3, {}},
        {7, 4, 1, {}},        {-2, 1, 3, {-2, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " n " << c.n);
        engine::Random random(7);
        // A twin generator with the same seed. If RandomNumber had drawn even once, the next
        // values of the two would no longer line up.
        engine::Random untouched(7);
        EXPECT_EQ(GlobalToolBox::RandomNumber(random, c.min, c.max, c.n), c.expect);
        EXPECT_EQ(random.next_u32(), untouched.next_u32()) << "no draw was made";
    }
}

TEST(ToolBoxHelpers, RandomNumberDrawsDistinctValuesInRange) {
    // Many seeds are needed to make a repeat likely: three independent draws from twelve values
    // collide about 24% of the time, so a missing duplicate check would show up quickly.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random random(seed);
        std::vector<int> v = GlobalToolBox::RandomNumber(random, 0, 12, 3);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), 3u);
        for (int x : v) EXPECT_TRUE(x >= 0 && x < 12) << x;
    }
    // One short of the whole range still draws, and must finish with every value.
    engine::Random random(3);
    std::vector<int> v = GlobalToolBox::RandomNumber(random, 0, 4, 3);
    EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), 3u);
}

TEST(ToolBoxHelpers, RandomPointsStayInsideTheirArea) {
    GlobalToolBox::RightWall_x = 2.8125f;
    GlobalToolBox::playerPosition = {10.0f, -3.0f};
    engine::Random random(11);
    for (int i = 0; i < 500; ++i) {
        engine::Vec2 p = GlobalToolBox::getRandomPointInScreen(random);
        // Points keep a margin of 1 from the side walls: 2.8125 - 1 = 1.8125 on either side of the
        // player. Vertically they reach 4 up and down, so a player at y -3 gives -7 to 1.
        ASSERT_GE(p.x, 10.0f - 1.8125f);
        ASSERT_LE(p.x, 10.0f + 1.8125f);
        ASSERT_GE(p.y, -7.0f);
        ASSERT_LE(p.y, 1.0f);

        engine::Vec2 q = GlobalToolBox::getRandomPointWithCenter(random, {2.0f, 2.0f}, 3.0f);
        ASSERT_LE(engine::distance(q, {2.0f, 2.0f}), 3.0f + 1e-4f);
    }
    // The position is static, so it is put back to the origin for the tests that run after this
    // one.
    GlobalToolBox::playerPosition = {};
}

TEST(ToolBoxHelpers, GetAllChildsIsOneLevelInChildOrder) {
    engine::World world;
    engine::Entity& father = world.create("father");
    engine::Entity& a = father.create_child("a");
    engine::Entity& b = father.create_child("b");
    // A recursive walk would pick this one up as a third entry in the list below.
    a.create_child("grandchild");
    EXPECT_EQ(GlobalToolBox::getAllChilds(father), (std::vector<engine::Entity*>{&a, &b}));
    EXPECT_TRUE(GlobalToolBox::getAllChilds(b).empty());
}

// --- run start and the run clock ---------------------------------------------------------

class RunClockTest : public test::MenuScreenTest {
protected:
    std::string time_label() { return text(box->TimeText); }
};

TEST_F(RunClockTest, RunStartResetsBuffsAndCopiesSettings) {
    // Every value set here differs from what a fresh run must hold, so a field that the reset
    // skips keeps its old value and fails its check.
    GlobalToolBox::hitBuff = 3.0f;
    GlobalToolBox::speedOfSwordBuff = 2.0f;
    GlobalToolBox::numOfSwordBuff = 4;
    GlobalToolBox::numCTBuff = 2;
    GlobalToolBox::CDBuff = 0.5f;
    GlobalToolBox::HoldTimeBuff = 2.0f;
    GlobalToolBox::rangeBuff = 2.0f;
    GlobalToolBox::expRangeBuff = 1000.0f;
    GlobalToolBox::speedOfPlayer = 1.5f;
    GlobalToolBox::expSpeed = 1.5f;
    GlobalToolBox::hpUpSpeedBuff = 1.5f;
    GlobalToolBox::hpMaxBuff = 1.5f;
    GlobalToolBox::numOfKillInRound = 4;
    prefs().set_int(game::keys::kIsHitDisplay, 1);
    prefs().set_int(game::keys::kIsSparklingWhite, 1);
    prefs().set_int(game::keys::kIsFiveExp, 1);

    build(0);
    // One frame lets the run start take effect before the statics are read.
    game.frame();

    for (float v :
         {GlobalToolBox::hitBuff, GlobalToolBox::speedOfSwordBuff, GlobalToolBox::CDBuff,
          GlobalToolBox::HoldTimeBuff, GlobalToolBox::rangeBuff, GlobalToolBox::expRangeBuff,
          GlobalToolBox::speedOfPlayer, GlobalToolBox::expSpeed, GlobalToolBox::hpUpSpeedBuff,
          GlobalToolBox::hpMaxBuff}) {
        EXPECT_EQ(v, 1.0f);
    }
    // The multipliers go back to 1, while these counts are reset to 0.
    EXPECT_EQ(GlobalToolBox::numOfSwordBuff, 0);
    EXPECT_EQ(GlobalToolBox::numCTBuff, 0);
    EXPECT_EQ(GlobalToolBox::numOfKillInRound, 0);
    EXPECT_EQ(GlobalToolBox::isHitTextDisplay, 1);
    EXPECT_EQ(GlobalToolBox::isSparklingWhite, 1);
    EXPECT_EQ(GlobalToolBox::isFiveExp, 1);
    EXPECT_EQ(GlobalToolBox::globalToolBox, box);
    // Half the view height, 5, times 9/16 for a portrait screen gives 2.8125.
    EXPECT_FLOAT_EQ(GlobalToolBox::RightWall_x, 2.8125f);
    EXPECT_TRUE(game.services.log.contains("GlobalBoxhitBuff1"));
}

TEST_F(RunClockTest, NightLevelComesFromSavedNightsAndTheChosenOffset) {
    struct Case {
        const char* name;
        int mode;
        int which;
        int saved;  // -1: absent
        int expect;
    };
    // In mode 0 the night is the saved one plus the offset: 4 + 0 = 4, and 4 - 1 = 3 for a replay.
    // With nothing saved it is 0. Mode 2 ignores the saved 9 and uses 5.
    const Case cases[] = {
        {"first night ever", 0, 0, -1, 0},
        {"next night", 0, 0, 4, 4},
        {"replay the last cleared night", 0, -1, 4, 3},
        {"boss stage", 2, 0, 9, 5},
        {"endless stage", 1, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        if (c.saved >= 0) prefs().set_int(game::keys::kNightLevel, c.saved);
        build(c.mode, c.which);
        game.frame();
        EXPECT_EQ(box->nightLevel, c.expect);
    }
}

TEST_F(RunClockTest, CountdownShowsMinutesSecondsAndThePlayerLevel) {
    build(0);
    player->playerLevel = 7;
    // The extra hundredth keeps the check clear of the exact tick, where rounding in the summed
    // steps could leave the second uncounted. One tick takes 480 to 479.
    game.run(1.01);
    EXPECT_EQ(box->time, 479);
    EXPECT_EQ(time_label(), "7:59");
    EXPECT_EQ(text(box->LevelText), "等级:7");
    // 475.01 seconds have now passed, so 480 - 475 = 5 seconds remain and the run must still be
    // going.
    game.run(474.0);
    EXPECT_EQ(time_label(), "0:5");
    EXPECT_EQ(game.world().time_scale(), 1.0f);
}

TEST_F(RunClockTest, PausedGameStopsTheClock) {
    build(0);
    game.run(2.01);
    game.world().set_time_scale(0.0f);
    game.run(30.0);
    EXPECT_EQ(time_label(), "7:58");
    game.world().set_time_scale(1.0f);
    // The pause kept the 0.01 left over from before, so one more second reaches 3.01 and exactly
    // one more tick falls due: 478 becomes 477.
    game.run(1.0);
    EXPECT_EQ(time_label(), "7:57");
}

TEST_F(RunClockTest, DaybreakEndsTheRunAndRecordsOnlyANextNight) {
    struct Case {
        const char* name;
        int mode;
        int which;
        int saved;  // -1: absent
        int saved_after;
        const char* reward_line;
    };
    // Saved progress moves on only when the newest night is survived. The replay plays night 3
    // with 4 saved, so 4 stays, and the boss stage leaves the saved 3 alone.
    const Case cases[] = {
        {"first night ever", 0, 0, -1, 1, "获得灵气：150"},
        {"replayed night", 0, -1, 4, 4, "获得灵气：375"},
        {"boss stage", 2, 0, 3, 3, "对Boss造成伤害：0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        game.services.http.clear_requests();
        if (c.saved >= 0) prefs().set_int(game::keys::kNightLevel, c.saved);
        build(c.mode, c.which);
        // Stopping half a second before the end shows the last running value; the next second
        // crosses 480 and ends the run.
        game.run(479.5);
        EXPECT_EQ(time_label(), "0:1");
        game.run(1.0);
        EXPECT_EQ(time_label(), "天亮了！");
        EXPECT_EQ(box->time, 0);
        EXPECT_EQ(game.world().time_scale(), 0.0f);
        EXPECT_TRUE(lq_panel->active());
        EXPECT_EQ(text(ui->LQText), c.reward_line);
        EXPECT_EQ(prefs().get_int(game::keys::kNightLevel), c.saved_after);
        EXPECT_TRUE(game.services.http.requests().empty()) << "under seven nights: no upload";
        // The clock is over: more paused time changes nothing.
        game.run(10.0);
        EXPECT_EQ(time_label(), "天亮了！");
    }
}

TEST_F(RunClockTest, AfterDaybreakARestartedClockShowsTheHitPoints) {
    build(0);
    game.run(480.5);
    ASSERT_EQ(time_label(), "天亮了！");
    // At full hit points, so regeneration leaves the value alone.
    player->HpMax = 187.5f;
    player->Hp = 187.5f;
    // Daybreak left the time scale at 0, so the clock cannot move until it is raised again.
    game.world().set_time_scale(1.0f);
    game.run(5.1);
    EXPECT_EQ(time_label(), "187.5");
}

TEST_F(RunClockTest, EndlessClockCountsUpAndNeverEnds) {
    build(1);
    game.run(65.01);
    EXPECT_EQ(box->time, 65);
    EXPECT_EQ(time_label(), "1:5");
    // 665 seconds is well past the 480 at which a night would have ended.
    game.run(600.0);
    EXPECT_EQ(box->time, 665);
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    EXPECT_FALSE(lq_panel->active());
}

TEST_F(RunClockTest, UnknownModeRunsNoClock) {
    build(7);
    game.run(3.0);
    // 480 is the starting value, and the label stays empty because no clock ever writes to it.
    EXPECT_EQ(box->time, 480);
    EXPECT_EQ(time_label(), "");
}

TEST_F(RunClockTest, LevelUploadSendsFromTheSixthClearedNightWithAName) {
    struct Case {
        const char* name;
        int saved;                // NightLevel already advanced at daybreak
        const char* player_name;  // nullptr: none entered
        const char* expect_url;   // nullptr: nothing sent
        bool toast;
    };
    // The number sent is the saved night plus one, so 6 goes out as 7. The oversized value is
    // first clamped to 400 and goes out as 401. Names are percent-encoded, since a raw slash would
    // split the path. A missing name brings up the toast instead of a request.
    const Case cases[] = {
        {"five nights", 5, "李白", nullptr, false},
        {"six nights", 6, "li bai/2",
         "http://127.0.0.1:8700/vantorelnight/0123456789abcdef0123456789abcdef-li%20bai%2F2-7",
         false},
        {"six nights, no name", 6, nullptr, nullptr, true},
        {"chinese name", 9, "李白",
         "http://127.0.0.1:8700/vantorelnight/"
         "0123456789abcdef0123456789abcdef-%E6%9D%8E%E7%99%BD-10",
         false},
        // A "-" in the name must not read as the server's separator.
        {"name with a dash", 6, "剑-仙",
         "http://127.0.0.1:8700/vantorelnight/"
         "0123456789abcdef0123456789abcdef-%E5%89%91%2D%E4%BB%99-7",
         false},
        // An edited file: the night is read clamped, so the next one neither overflows nor
        // goes below night 1.
        {"saved night past the top", INT_MAX, "李白",
         "http://127.0.0.1:8700/vantorelnight/"
         "0123456789abcdef0123456789abcdef-%E6%9D%8E%E7%99%BD-401",
         false},
        {"saved night negative", -5, "李白", nullptr, false},
    };
    // One screen serves all the cases, because LevelUpload reads the saved night and name at the
    // time of the call.
    build(0);
    game.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().clear();
        game.services.http.clear_requests();
        game.services.toasts.clear();
        prefs().set_int(game::keys::kNightLevel, c.saved);
        if (c.player_name) prefs().set_string(game::keys::kPlayerName, c.player_name);
        box->LevelUpload();
        if (c.expect_url) {
            ASSERT_EQ(game.services.http.requests().size(), 1u);
            EXPECT_EQ(game.services.http.requests()[0].url, c.expect_url);
        } else {
            EXPECT_TRUE(game.services.http.requests().empty());
        }
        EXPECT_EQ(game.services.toasts.texts(),
                  c.toast ? std::vector<std::string>{"请在boss关卡内输入昵称"}
                          : std::vector<std::string>{});
    }
}

TEST_F(RunClockTest, FailedUploadIsLoggedAsAnError) {
    struct Case {
        const char* name;
        engine::HttpResult reply;
        const char* expect;  // nullptr: no error line
    };
    // A 500 is reported the same way as a refused connection. A 204 is a success status but not
    // 200, so it gets the other message, with its code.
    const Case cases[] = {
        {"refused", engine::http_refused("down"), "network problem: "},
        {"server error", engine::http_response(500, ""), "network problem: "},
        {"no content", engine::http_response(204, ""), "response error: 204"},
        {"ok", engine::http_response(200, "whatever"), nullptr},
    };
    build(0);
    game.frame();
    const std::string url = "http://127.0.0.1:8700/vantorelnight/x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.services.log.clear();
        // The reply has to be in place before the coroutine starts, as the request may go out at
        // once.
        game.services.http.reply(url, c.reply);
        box->start(box->CallAPI(url));
        game.run(0.1);
        auto errors = game.services.log.errors();
        if (c.expect) {
            ASSERT_EQ(errors.size(), 1u);
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // leaves the rest of the message free.
            EXPECT_EQ(errors[0].rfind(c.expect, 0), 0u) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

}  // namespace
