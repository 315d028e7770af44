/*
 * Pins down what a weapon launch is built from: the numbers taken from a record, the choice of
 * targets, and the loop that fires volleys. The first group calls the formulas with a small
 * hand-made record and with buffs held as statics of GlobalToolBox. The second places enemies
 * under the battle's container and reads them back through the pickers. The third plugs a
 * recording callback into the loop, starts the weapon by taking a level, steps game time and
 * compares the logged level, shot and time.
 */
#include "game/weapons/launch_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/entity.h"
#include "game/enemies/bare_battle_fixture.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

// All lists get the same length, so a level at or beyond `levels` is missing from every one of
// them at once. Damage and pierce differ per level, which makes a formula that reads the wrong
// index visible.
game::SwordDate record(int levels) {
    game::SwordDate r;
    for (int L = 0; L < levels; ++L) {
        r.num.push_back(2);
        r.hit.push_back(10.0f + static_cast<float>(L));
        r.penetrate.push_back(L);
        r.speed.push_back(-90.0f);
        r.holdTime.push_back(2.0f);
        r.cooldown.push_back(1.0f);
        r.range.push_back(1.5f);
    }
    return r;
}

class FormulaTest : public ::testing::Test {
protected:
    FormulaTest() { test::use_test_screen(); }
};

TEST_F(FormulaTest, TalentProjectilesArriveOnePerLevel) {
    const game::SwordDate r = record(5);
    game::TalentData slot;
    struct Case {
        int numBonus, extra;
        std::vector<int> by_level;
    };
    // The count is the record's 2, plus the global extra, plus the talent's bonus released one per
    // level. With a bonus of 3 and 1 extra, level 0 gives 2 + 1 + 1 = 4, level 2 gives 2 + 1 + 3 =
    // 6, and it stays there.
    for (const Case& c :
         {Case{3, 1, {4, 5, 6, 6, 6}}, Case{0, 0, {2, 2, 2, 2, 2}}, Case{1, 2, {5, 5, 5, 5, 5}}}) {
        SCOPED_TRACE("numBonus " + std::to_string(c.numBonus));
        slot.numBonus = c.numBonus;
        GlobalToolBox::numOfSwordBuff = c.extra;
        for (int L = 0; L < 5; ++L)
            EXPECT_EQ(game::volley_count(r, L, slot), c.by_level[std::size_t(L)]);
    }
    // A level outside the record, above or below, yields no value rather than a clamped count.
    EXPECT_FALSE(game::volley_count(r, 5, slot));
    EXPECT_FALSE(game::volley_count(r, -1, slot));
}

TEST_F(FormulaTest, StatsMultiplyTheRecordByTheBuffsAndTheTalent) {
    const game::SwordDate r = record(5);
    game::TalentData slot;
    slot.damageBonus = 2.0f;
    GlobalToolBox::hitBuff = 1.5f;
    GlobalToolBox::numCTBuff = 2;
    GlobalToolBox::HoldTimeBuff = 1.25f;
    GlobalToolBox::rangeBuff = 2.0f;
    GlobalToolBox::speedOfSwordBuff = 0.5f;
    GlobalToolBox::CDBuff = 0.8f;
    // Record damage, global buff, the factor passed in and the talent all multiply: 12 x 1.5 x 1.2
    // x 2 = 43.2.
    EXPECT_FLOAT_EQ(*game::projectile_hit(r, 2, slot, 1.2f), 12.0f * 1.5f * 1.2f * 2.0f);
    // Pierce is the one stat here that adds its buff: the record's 3 plus 2.
    EXPECT_EQ(game::pierce_limit(r, 3), 5);
    EXPECT_FLOAT_EQ(*game::standard_lifetime(r, 0), 2.5f);
    // The optional last argument is a further factor on top of the global buff: 2 x 1.25 x 2 = 5.
    // Left out, it counts as 1.
    EXPECT_FLOAT_EQ(*game::standard_lifetime(r, 0, 2.0f), 5.0f);
    EXPECT_FLOAT_EQ(*game::standard_size(r, 4, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(*game::standard_speed(r, 1), -45.0f);  // the sign is the turning sense
    EXPECT_FLOAT_EQ(*game::standard_cooldown(r, 1), 0.8f);

    // Level 4 is the first one this record lacks, so each formula has to answer with an empty
    // result instead of reading past its list.
    const game::SwordDate short_record = record(4);
    EXPECT_FALSE(game::projectile_hit(short_record, 4, slot, 1.0f));
    EXPECT_FALSE(game::pierce_limit(short_record, 4));
    EXPECT_FALSE(game::standard_lifetime(short_record, 4));
    EXPECT_FALSE(game::standard_size(short_record, 4));
    EXPECT_FALSE(game::standard_speed(short_record, 4));
    EXPECT_FALSE(game::standard_cooldown(short_record, 4));
}

TEST_F(FormulaTest, TheScreenBordersAreOffScreen) {
    const Vec2 player{10.0f, -3.0f};
    struct Case {
        Vec2 p;
        bool in;
    };
    // The visible area reaches 2.8 to each side of the player and 5 up and down. Around (10, -3)
    // that is x from 7.2 to 12.8 and y from -8 to 2, and a point exactly on an edge counts as
    // outside.
    for (Case c :
         {Case{{10.0f, -3.0f}, true}, Case{{12.79f, 1.99f}, true}, Case{{7.21f, -7.99f}, true},
          Case{{12.8f, -3.0f}, false}, Case{{7.2f, -3.0f}, false}, Case{{10.0f, 2.0f}, false},
          Case{{10.0f, -8.0f}, false}}) {
        SCOPED_TRACE(std::to_string(c.p.x) + ", " + std::to_string(c.p.y));
        EXPECT_EQ(game::isInScreen(c.p, player), c.in);
    }
}

class TargetTest : public test::BareBattleTest {
protected:
    TargetTest() { test::use_test_screen(); }
    // The enemy is created under the container because that is where enemy_list looks; an entity
    // made without that parent is not listed.
    engine::Entity& enemy(Vec3 at) {
        engine::Entity& e = world.create("enemy", container);
        e.set_position(at);
        return e;
    }
};

TEST_F(TargetTest, EnemiesComeFromTheContainer) {
    engine::Entity& a = enemy({1, 0, 0});
    engine::Entity& b = enemy({2, 0, 0});
    world.create("NotAnEnemy");
    EXPECT_EQ(game::enemy_list(), (std::vector<engine::Entity*>{&a, &b}));
    // With no global object there is no container to ask, and the list comes back empty. The
    // pointer is put back before the test ends, so teardown finds it as it was.
    GlobalToolBox::globalToolBox = nullptr;
    EXPECT_TRUE(game::enemy_list().empty());
    GlobalToolBox::globalToolBox = run;
}

TEST_F(TargetTest, OnScreenKeepsTheListOrder) {
    engine::Entity& far = enemy({9, 0, 0});
    engine::Entity& b = enemy({1, 1, 0});
    engine::Entity& a = enemy({-1, -1, 0});
    // The two empty outcomes differ: an empty input gives no result at all, while a list whose
    // enemies are all off screen gives a result holding an empty list. Callers can tell "no
    // enemies" from "none in view".
    EXPECT_FALSE(game::GetInScreenEntity({}, {}));
    auto in = game::GetInScreenEntity({&far, &b, &a}, {});
    ASSERT_TRUE(in);
    EXPECT_EQ(*in, (std::vector<engine::Entity*>{&b, &a}));
    auto none = game::GetInScreenEntity({&far}, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(TargetTest, NearestIsTheFirstOfEqualsWithinRange) {
    engine::Entity& first = enemy({3, 4, 0});   // 5 away
    engine::Entity& equal = enemy({-4, 3, 0});  // 5 away too
    engine::Entity& beyond = enemy({0, 5.01f, 0});
    EXPECT_EQ(game::GetNearestEntity({}, 5, {}), nullptr);
    // The range includes its limit, so both enemies at exactly 5 qualify and the one at 5.01 does
    // not. On a tie the earlier list entry wins, which the swapped list on the next line confirms.
    EXPECT_EQ(game::GetNearestEntity({&beyond, &first, &equal}, 5, {}), &first);
    EXPECT_EQ(game::GetNearestEntity({&equal, &first}, 5, {}), &equal);
    EXPECT_EQ(game::GetNearestEntity({&beyond}, 5, {}), nullptr);
    // The distance is taken in 3D: depth counts.
    EXPECT_EQ(game::GetNearestEntity({&first}, 5, {0, 0, 1}), nullptr);
}

// The routine on a player, weapon 0, with a record whose volley is num[L] launches.
class LaunchLoopTest : public TargetTest {
protected:
    LaunchLoopTest() {
        player = &make_player();
        player->SwordIntro.SwrodIntroduction.push_back(record(5));
        // The callback logs the launch and returns the seconds to wait before the next one. The
        // loop adds that wait after the last shot of a volley too, so it counts towards the time
        // between volleys.
        launch.fire = [this](game::LaunchCycle& c) -> std::optional<float> {
            shots.push_back({c.level, c.shot, c.count, world.game_time()});
            return 0.5f;
        };
    }
    // Taking a level goes through the player's own level-up call. The first launch happens inside
    // it, so tests can expect one shot before any step.
    void take(int level) { player->SkillAndBuffUp(0, level); }

    struct Shot {
        int level, shot, count;
        double at;
    };
    game::PlayerController* player = nullptr;
    game::WeaponLaunch launch;
    std::vector<Shot> shots;
};

// What SetData computes: fixed when called, so a buff taken later changes later swords only.
TEST_F(LaunchLoopTest, ProjectileDamageUsesThePlayersSlotAndTheBuffsOfTheMoment) {
    player->hitByPlayerLevel = 1.5f;
    GlobalToolBox::talentInventory.talentDatas[0].damageBonus = 2.0f;
    const game::SwordDate r = player->SwordIntro.SwrodIntroduction[0];
    // The value is computed here and kept, 11 x 1.5 x 2 = 33. The buff set afterwards shows up
    // only in a fresh call, which gives 39.6.
    const std::optional<float> before = game::projectile_hit(r, 1);
    GlobalToolBox::hitBuff = 1.2f;
    EXPECT_FLOAT_EQ(*before, 11.0f * 1.5f * 2.0f);
    EXPECT_FLOAT_EQ(*game::projectile_hit(r, 1), 11.0f * 1.2f * 1.5f * 2.0f);

    game::SwordDate other = r;
    other.No = 12;  // beyond the twelve talent slots
    EXPECT_FALSE(game::projectile_hit(other, 1));
    // The three-argument-free form finds the level factor and the talent slot through the living
    // player. Once the player is destroyed and a step has passed, it has nothing to multiply by
    // and returns empty.
    world.destroy(player->entity());
    step();
    EXPECT_FALSE(game::projectile_hit(r, 1)) << "no player";
}

TEST_F(LaunchLoopTest, ALevelTakenMidVolleyWaitsForTheNextCycle) {
    // Level 0 launches two and the later levels three, so a count read again in mid-volley would
    // show as a third shot of the first volley.
    player->SwordIntro.SwrodIntroduction[0].num = {2, 3, 3, 3, 3};
    game::plug_weapon(*player, 0, launch);
    take(0);
    ASSERT_EQ(shots.size(), 1u);
    take(1);                   // between the two launches of the first volley
    run_seconds(2.0f + 1.0f);  // first volley, its pause, the second volley
    ASSERT_EQ(shots.size(), 5u);
    const int expected[][3] = {{0, 0, 2}, {0, 1, 2}, {1, 0, 3}, {1, 1, 3}, {1, 2, 3}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots[i].level, expected[i][0]);
        EXPECT_EQ(shots[i].shot, expected[i][1]);
        EXPECT_EQ(shots[i].count, expected[i][2]);
    }
    // 0.5 s after each launch, then the 1 s pause: the second volley starts at 2 s.
    EXPECT_NEAR(shots[1].at - shots[0].at, 0.5, 1e-6);
    EXPECT_NEAR(shots[2].at - shots[0].at, 2.0, 1e-6);
}

TEST_F(LaunchLoopTest, TheCooldownBuffShortensThePause) {
    // Only the pause is scaled; the 0.5 s returned by the fire callback stays whole. The second
    // volley therefore starts at 1.5 s instead of 2 s.
    GlobalToolBox::CDBuff = 0.5f;
    game::plug_weapon(*player, 0, launch);
    take(0);
    run_seconds(2.0f);  // 0.5 + 0.5 + 0.5: the next volley at 1.5 s
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NEAR(shots[2].at - shots[0].at, 1.5, 1e-6);
}

TEST_F(LaunchLoopTest, ALevelTheRecordLacksEndsOnlyThatWeapon) {
    // Levels 0 to 2 exist, so taking level 3 in mid-volley lets the running volley finish. The
    // next cycle finds no entry and the routine ends, which ten seconds without a further shot
    // confirm.
    player->SwordIntro.SwrodIntroduction[0] = record(3);
    game::plug_weapon(*player, 0, launch);
    take(0);
    take(3);
    run_seconds(10.0f);
    EXPECT_EQ(shots.size(), 2u) << "the level-0 volley only";
}

// Every weapon number has its talent slot (the process's list holds twelve), so only a missing
// record can stop a routine before its first volley.
TEST_F(LaunchLoopTest, AWeaponWithoutRecordNeverFires) {
    game::plug_weapon(*player, 1, launch);
    player->SkillAndBuffUp(1, 0);  // no record 1
    run_seconds(3.0f);
    EXPECT_TRUE(shots.empty());
}

TEST_F(LaunchLoopTest, AnEmptyVolleyStillWaits) {
    int cycles = 0;
    // Zero launches and a zero pause leave nothing that takes time. The loop must still give up at
    // least one frame per cycle, or it would spin for good inside a single step.
    launch.count = [](const game::LaunchCycle&) -> std::optional<int> { return 0; };
    launch.pause = [&cycles](const game::LaunchCycle&) -> std::optional<float> {
        ++cycles;
        return 0.0f;
    };
    game::plug_weapon(*player, 0, launch);
    take(0);
    step(10);
    EXPECT_TRUE(shots.empty());
    // One cycle per step gives ten, and the start itself may add one more.
    EXPECT_GE(cycles, 10);
    EXPECT_LE(cycles, 11);
}

TEST_F(LaunchLoopTest, PausedGameTimeHoldsTheRoutine) {
    game::plug_weapon(*player, 0, launch);
    take(0);
    // Steps keep coming while the time scale is 0, but the routine waits in game time. The full
    // 0.5 s is therefore still due after the scale returns to 1.
    world.set_time_scale(0.0f);
    run_seconds(5.0f);
    EXPECT_EQ(shots.size(), 1u);
    world.set_time_scale(1.0f);
    run_seconds(0.5f);
    EXPECT_EQ(shots.size(), 2u);
}

TEST_F(LaunchLoopTest, TheRoutineEndsWithThePlayer) {
    game::plug_weapon(*player, 0, launch);
    take(0);
    // The logged shot came from taking the level. Destroying the player during the wait that
    // follows must stop the second one.
    world.destroy(player->entity());
    run_seconds(5.0f);
    EXPECT_EQ(shots.size(), 1u);
}

}  // namespace
