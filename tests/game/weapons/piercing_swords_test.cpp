/*
 * Fires the fan, gourd, corner and aimed swords at enemies in a bare battle and checks directions,
 * timing, damage and when a sword ends. Most tests edit a record, talent slot or global buff, call
 * begin for a weapon and level, and then step time in slices of 0.02 s. The first launch falls
 * within begin when the weapon has what it needs, so enemies are placed before it. Several tests
 * raise the pierce limit to 99 so that a sword survives its hits and can still be counted. Loops
 * stop the routines and destroy the swords between cases.
 */
#include "game/weapons/weapons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/content/battle_content.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/sword11_controller.h"
#include "game/weapons/sword4_controller.h"
#include "game/weapons/sword9_controller.h"
#include "game/weapons/sword_contorller.h"
#include "game/weapons/weapon_00_fan_sword.h"
#include "game/weapons/weapon_08_corner_swords.h"
#include "game/weapons/weapon_10_aimed_swords.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

// Level L: one projectile, damage 10 + L, pierce 1, 1 s of life, 1 s pause, 0.2 s apart.
game::SwordDate record(int No) {
    // hold_step lengthens the life with the level: level 0 lives 1 s and level 1 already 1.5 s, as
    // the corner sword test reads back.
    return test::test_record(No, {.penetrate = 1, .hold_step = 0.5f});
}

float heading(Vec2 v) {
    return engine::angle_of(v);
}

using test::turn;
using P = game::PlayerController;

class PiercingSwordsTest : public test::ArmedWeaponTest {
protected:
    PiercingSwordsTest()
        : ArmedWeaponTest(record, {&P::sword_0, &P::sword_4_template, &P::sword_9, &P::sword_11},
                          "sword") {}

    // Finds swords by tag, so it counts any kind. Tests that need a kind's own values ask for its
    // controller instead.
    std::vector<engine::Entity*> swords() const { return tagged(); }
};

// The templates draw art that ships, each its own, and installing again makes nothing new.
TEST_F(PiercingSwordsTest, TemplatesUseDistinctShippedSpritesAndInstallOnce) {
    std::string error;
    const auto shipped = test::shipped_sprites(error);
    ASSERT_TRUE(shipped) << error;
    // The gourd takes part in the sprite check but not in the loop below, which demands a weapon
    // layer, a hit box and a trail.
    test::expect_own_shipped_sprites(
        world, {t.sword_0, t.hulu_template, t.sword_4_template, t.sword_9, t.sword_11}, *shipped);
    // The gourd only hangs there; the swords strike and leave trails.
    for (engine::TemplateRef r : {t.sword_0, t.sword_4_template, t.sword_9, t.sword_11}) {
        const engine::Entity& e = world.prototype(r);
        SCOPED_TRACE(e.name());
        EXPECT_EQ(e.layer(), game::layers::kWeapon);
        EXPECT_NE(e.get<engine::BoxShape>(), nullptr);
        EXPECT_NE(e.get<engine::TrailRenderer>(), nullptr);
    }
    EXPECT_EQ(game::sword_0_template(world).index, t.sword_0.index);
    EXPECT_EQ(game::sword_11_template(world).index, t.sword_11.index);
}

// The angle is 35 x (i - (n - 1) / 2) degrees from the look direction. With four swords the first
// gets 35 x -1.5 = -52.5, and an even count leaves the middle free.
TEST(FanAngle, SymmetricAboutTheLookDirection35DegreesApart) {
    const std::vector<std::vector<float>> expected = {{0.0f},
                                                      {-17.5f, 17.5f},
                                                      {-35.0f, 0.0f, 35.0f},
                                                      {-52.5f, -17.5f, 17.5f, 52.5f},
                                                      {-70.0f, -35.0f, 0.0f, 35.0f, 70.0f}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(game::fan_angle(n, i), expected[std::size_t(n - 1)][std::size_t(i)]);
    }
}

TEST_F(PiercingSwordsTest, FanOfThreeLeavesDownwardAndMeetsFourUnitsBelow) {
    rec(0).num = {3, 3, 3, 3, 3};
    begin(0, 0);
    const auto fan = swords();
    ASSERT_EQ(fan.size(), 3u);
    const float down = -90.0f;
    // No steering was given, so the fan opens around straight down: -125, -90 and -55 degrees, in
    // launch order.
    const float expected[] = {down - 35.0f, down, down + 35.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(turn(heading(fan[i]->up()), expected[i]), 0.0f, 1e-3f);
    }
    run_seconds(0.6f);  // 4 units at 12 per second, bending in
    for (auto* s : all<game::SwordContorller>()) EXPECT_TRUE(s->arrived());
    ASSERT_EQ(swords().size(), 3u);
    // Past the common point they fly on, still spread: the outer ones cross over.
    EXPECT_GT(swords()[0]->position().x, swords()[2]->position().x);
}

TEST_F(PiercingSwordsTest, VolleyCountTakesTheTalentOnePerLevel) {
    rec(0).num = {1, 1, 2, 2, 2};
    slot(0).numBonus = 2;
    GlobalToolBox::numOfSwordBuff = 1;
    // Record count, plus the global 1, plus the talent released one per level up to 2: level 0
    // gives 1 + 1 + 1 = 3, level 1 gives 1 + 1 + 2 = 4, and from level 2 the record's own 2 makes
    // it 5.
    const int expected[] = {3, 4, 5, 5, 5};
    for (int L = 0; L < 5; ++L) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(0, L);
        EXPECT_EQ(swords().size(), std::size_t(expected[L]));
        // The routine stops before its swords are destroyed so that it cannot add to the next
        // level's count.
        player->stop_all_routines();
        for (engine::Entity* e : swords()) world.destroy(*e);
        step();
    }
}

TEST_F(PiercingSwordsTest, FanLifetimeTakesTheTalentOnlyWhenEvolved) {
    slot(0).holdTimeBonus = 1.3f;
    GlobalToolBox::HoldTimeBuff = 2.0f;
    GlobalToolBox::speedOfSwordBuff = 1.5f;
    for (int L : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(0, L);
        auto fan = all<game::SwordContorller>();
        ASSERT_EQ(fan.size(), 1u);
        const float base = rec(0).holdTime[std::size_t(L)] * 2.0f;
        // The global buff of 2 applies at both levels and the talent's 1.3 only at level 4. Speed
        // takes just its buff, 12 x 1.5 = 18.
        EXPECT_FLOAT_EQ(fan[0]->hold_time(), L == 4 ? base * 1.3f : base);
        EXPECT_FLOAT_EQ(fan[0]->flight_speed(), 18.0f);
        player->stop_all_routines();
        world.destroy(fan[0]->entity());
        step();
    }
}

// Each kind's distance in one step: only the fan sword feels the sword-speed buff.
TEST_F(PiercingSwordsTest, OnlyTheFanSwordIsSpedUpByTheBuff) {
    GlobalToolBox::speedOfSwordBuff = 2.0f;
    enemy({0.0f, 4.0f});  // something for the gourd and the aimed sword to aim at
    struct Case {
        int No;
        float per_second;
    };
    // With the buff at 2 the fan sword doubles from 12 to 24 units per second. The other three
    // keep their own speeds, so a buff applied to one of them would double its distance in the
    // step.
    for (Case c : {Case{0, 24.0f}, Case{3, 20.0f}, Case{8, 5.0f}, Case{10, 12.0f}}) {
        SCOPED_TRACE("weapon " + std::to_string(c.No));
        begin(c.No, 0);
        const auto fired = swords();
        ASSERT_FALSE(fired.empty());
        // The place is noted before the step so that only one step's flight is measured, 0.48
        // units for the fan sword.
        const Vec2 from = fired[0]->position().xy();
        step();
        EXPECT_NEAR(engine::distance(fired[0]->position().xy(), from), c.per_second * 0.02f, 1e-4f);
        player->stop_all_routines();
        for (engine::Entity* e : swords()) world.destroy(*e);
        step();
    }
}

// An aimed sword flying up through a row of enemies, a wall shape first where asked.
TEST_F(PiercingSwordsTest, PierceLimitCountsEnemiesAndZeroEndsAtAnyOverlap) {
    struct Case {
        int penetrate, numCT;
        bool wall;
        int hurt;
    };
    // A limit of 0 ends the sword at the first thing it touches: the enemy at 1.5, or the wall at
    // 0.8 before anyone is hurt. From 1 upwards only enemies count and the wall is passed. The
    // last case adds the buff to the record, 1 + 2 = 3.
    for (Case c : {Case{0, 0, false, 1}, Case{0, 0, true, 0}, Case{1, 0, false, 1},
                   Case{1, 0, true, 1}, Case{2, 0, false, 2}, Case{1, 2, false, 3}}) {
        SCOPED_TRACE("penetrate " + std::to_string(c.penetrate) + " + " + std::to_string(c.numCT) +
                     (c.wall ? ", wall first" : ""));
        GlobalToolBox::numCTBuff = c.numCT;
        rec(10).penetrate = std::vector<int>(5, c.penetrate);
        std::vector<game::EnemyContorller*> row;
        // All four stand in one column, so the sword aimed at the nearest flies through the rest
        // in order of distance.
        for (float y : {1.5f, 2.5f, 3.5f, 4.5f}) row.push_back(&enemy({0.0f, y}));
        engine::Entity* wall = nullptr;
        if (c.wall) {
            wall = &world.create("topwall");
            wall->set_tag("topwall");
            wall->set_layer(game::layers::kWall);
            wall->set_position(Vec3{0.0f, 0.8f, 0.0f});
            wall->add<engine::BoxShape>(Vec2{2.0f, 0.1f});
        }
        begin(10, 0);
        ASSERT_EQ(swords().size(), 1u);
        // At 12 units per second this is 10.8 units. It is still within the sword's 1 s life and
        // before the next launch, so an empty list below can only come from the pierce limit.
        run_seconds(0.9f);  // past the whole row
        player->stop_all_routines();
        int hurt = 0;
        for (auto* e : row) {
            if (e->Hp < 1000.0f) {
                ++hurt;
                EXPECT_FLOAT_EQ(e->Hp, 990.0f) << "one hit of the damage fixed at creation";
            }
        }
        EXPECT_EQ(hurt, c.hurt);
        EXPECT_TRUE(swords().empty()) << "the pierce limit ended the sword";
        for (auto* e : row) world.destroy(e->entity());
        if (wall) world.destroy(*wall);
        for (engine::Entity* e : swords()) world.destroy(*e);
        step();
    }
}

TEST_F(PiercingSwordsTest, TheBossTakesTheHitAndCountsAsPierced) {
    engine::TemplateRef boss_t =
        enemy_template<game::BossEnemyController>("Boss", [](game::BossEnemyController&) {});
    // The tag goes on the prototype before the spawn, so the boss carries it from the start.
    world.prototype(boss_t).set_tag("EnemyBoss");
    auto& boss = spawn<game::BossEnemyController>(boss_t, {0.0f, 2.0f});
    begin(10, 1);
    ASSERT_EQ(swords().size(), 1u);
    run_seconds(0.3f);
    // The boss collects damage in ReduceHp rather than losing Hp as the other enemies do; at level
    // 1 a hit is 10 + 1 = 11.
    EXPECT_FLOAT_EQ(boss.ReduceHp, 11.0f);
    EXPECT_TRUE(swords().empty()) << "pierce limit 1 reached on the boss";
}

TEST_F(PiercingSwordsTest, AimedSwordsReachExactlyFiveUnits) {
    struct Case {
        Vec2 at;
        bool fired;
    };
    // The limit is a true distance and includes 5 itself: (3, 4) is exactly 5 away and is shot at,
    // while (3, 4.01) is just beyond and gets no sword.
    for (Case c : {Case{{3.0f, 4.0f}, true}, Case{{-4.0f, -3.0f}, true}, Case{{3.0f, 4.01f}, false},
                   Case{{0.0f, 5.01f}, false}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        game::EnemyContorller& e = enemy(c.at);
        begin(10, 0);
        auto fired = all<game::Sword11Controller>();
        ASSERT_EQ(fired.size(), c.fired ? 1u : 0u);
        if (c.fired) {
            const Vec2 v = c.at.normalized();
            EXPECT_NEAR(fired[0]->dir().x, v.x, 1e-5f);
            EXPECT_NEAR(fired[0]->dir().y, v.y, 1e-5f);
            EXPECT_NEAR(turn(heading(fired[0]->entity().up()), heading(v)), 0.0f, 1e-3f);
        }
        player->stop_all_routines();
        world.destroy(e.entity());
        for (engine::Entity* s : swords()) world.destroy(*s);
        step();
    }
}

TEST_F(PiercingSwordsTest, DamageIsFixedWhenTheSwordIsMade) {
    rec(10).penetrate = std::vector<int>(5, 99);  // the first sword must live to compare
    // At 4.9 the enemy is within aiming range for the first sword as well as for the one a cycle
    // later.
    enemy({0.0f, 4.9f});
    player->hitByPlayerLevel = 1.5f;
    slot(10).damageBonus = 2.0f;
    begin(10, 2);
    auto first = all<game::Sword11Controller>();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0]->hit_value(), 12.0f * 1.5f * 2.0f);
    GlobalToolBox::hitBuff = 2.0f;
    step();
    EXPECT_FLOAT_EQ(first[0]->hit_value(), 12.0f * 1.5f * 2.0f);
    run_seconds(1.2f);  // 0.2 s interval + 1 s pause: the next sword
    auto later = all<game::Sword11Controller>();
    ASSERT_EQ(later.size(), 2u);
    // The first sword keeps its 36, while the second is made under the doubled buff and gets 72.
    // Both are still flying here, so the two can be compared side by side.
    EXPECT_FLOAT_EQ(later[1]->hit_value(), 12.0f * 2.0f * 1.5f * 2.0f);
}

TEST_F(PiercingSwordsTest, EvolvedAimedSwordsSpiralWithoutPause) {
    slot(10).intervalBonus = 0.5f;  // 0.2 x 0.5: a sword every 0.1 s
    std::set<std::uint64_t> seen;
    std::vector<float> headings;
    std::vector<double> times;
    const auto collect = [&] {
        for (auto* s : all<game::Sword11Controller>()) {
            // A sword lives through many steps, so its id keeps it from being recorded twice.
            // Heading and time are taken when it is first seen, which is the step it was made in.
            if (!seen.insert(s->entity().id()).second) continue;
            headings.push_back(heading(s->dir()));
            times.push_back(world.game_time());
            EXPECT_FLOAT_EQ(s->hit_value(), 14.0f);
        }
    };
    // There are no enemies here: the evolved weapon fires along its own turning direction and
    // needs no target. The first collect catches the sword made by begin, before any time has
    // passed.
    begin(10, 4);
    collect();
    for (int i = 0; i < 200; ++i) {  // 4 s: two turns and then some
        step();
        collect();
    }
    // Four seconds at 0.1 s each make about 40 swords; the bound leaves room for a few steps at
    // the ends.
    ASSERT_GE(headings.size(), 38u);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        SCOPED_TRACE(i);
        // Each sword turns 20 degrees on from the last, starting straight up, so 18 make a full
        // circle. The equal gaps checked below also run across the end of each circle, where a
        // pause would show.
        EXPECT_NEAR(turn(headings[i], 90.0f + 20.0f * float(i % 18)), 0.0f, 1e-3f);
        if (i > 0) {
            EXPECT_NEAR(times[i] - times[i - 1], 0.1, 1e-6);
        }
    }
}

TEST_F(PiercingSwordsTest, CornerSwordsFlyToTheFourCornersInVolleys) {
    // The count here is volleys, not swords. Level 1 has two volleys of four, eight swords in all.
    rec(8).num = {1, 2, 2, 2, 2};
    begin(8, 1);
    auto first = all<game::Sword9Controller>();
    ASSERT_EQ(first.size(), 4u);
    // Half the screen is 2.8 wide and 5 high, so these are the directions from the player to the
    // corners, clockwise from the upper right.
    const Vec2 corners[] = {Vec2{2.8f, 5.0f}.normalized(), Vec2{2.8f, -5.0f}.normalized(),
                            Vec2{-2.8f, -5.0f}.normalized(), Vec2{-2.8f, 5.0f}.normalized()};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(first[i]->flight_dir().x, corners[i].x, 1e-5f);
        EXPECT_NEAR(first[i]->flight_dir().y, corners[i].y, 1e-5f);
        EXPECT_FLOAT_EQ(first[i]->hold_time(), 1.5f);
    }
    run_seconds(0.18f);
    EXPECT_EQ(swords().size(), 4u);
    run_seconds(0.04f);  // cooldownYJH 0.2 after the first volley
    EXPECT_EQ(swords().size(), 8u);
}

TEST_F(PiercingSwordsTest, EvolvedCornerSwordsSplitOnceIntoEvolvedSwords) {
    slot(8).probability = 0.0f;
    // Only level 4 has the short life of 0.5 s, so the swords reach their end and split soon. The
    // long cooldown keeps a new launch out of the counts.
    rec(8).holdTime = {1.0f, 1.0f, 1.0f, 1.0f, 0.5f};
    rec(8).cooldown = std::vector<float>(5, 10.0f);
    begin(8, 4);
    ASSERT_EQ(swords().size(), 4u) << "one volley: the talent gives no second chance";
    run_seconds(0.52f);
    auto born = all<game::Sword9Controller>();
    // Each of the four is replaced by four at 0.5 s. The new ones carry level 4's damage and life,
    // but a launch level of -1, which keeps them from splitting when their own 0.5 s is over.
    ASSERT_EQ(born.size(), 16u);
    for (auto* s : born) {
        EXPECT_EQ(s->launch_level(), -1);
        EXPECT_FLOAT_EQ(s->hit_value(), 14.0f);
        EXPECT_FLOAT_EQ(s->hold_time(), 0.5f);
    }
    run_seconds(0.52f);
    EXPECT_TRUE(swords().empty()) << "split swords never split again";
}

TEST_F(PiercingSwordsTest, EvolvedCornerSwordsFireTwiceWithCertainProbability) {
    // The chance is certain, so a second volley must follow the first after 0.2 s. At probability
    // 0, as in the test above, it does not.
    slot(8).probability = 1.0f;
    begin(8, 4);
    run_seconds(0.22f);
    EXPECT_EQ(swords().size(), 8u);
}

TEST_F(PiercingSwordsTest, GourdGivesEachOnScreenEnemyOneSwordInListOrder) {
    // Five swords are allowed but only three enemies are in view. The volley ends with the targets
    // and does not give anyone a second sword.
    rec(3).num = std::vector<int>(5, 5);
    std::vector<Vec3> at;
    for (Vec2 p : {Vec2{1.0f, 2.0f}, Vec2{-2.0f, -1.0f}, Vec2{2.0f, -3.0f}})
        at.push_back(enemy(p).entity().position());
    enemy({9.0f, 0.0f});  // off screen
    std::vector<Vec3> targets;
    std::vector<double> times;
    std::set<std::uint64_t> seen;
    begin(3, 0);
    // Thirty steps are 0.6 s, enough for launches at 0, 0.2 and 0.4 s but too short for the next
    // volley. Looking before each step catches the sword made by begin at time 0.
    for (int i = 0; i < 30; ++i) {
        for (auto* s : all<game::Sword4Controller>()) {
            if (!seen.insert(s->entity().id()).second) continue;
            targets.push_back(s->target_pos());
            times.push_back(world.game_time());
        }
        step();
    }
    ASSERT_EQ(targets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(targets[i].x, at[i].x);
        EXPECT_FLOAT_EQ(targets[i].y, at[i].y);
        if (i > 0) {
            EXPECT_NEAR(times[i] - times[i - 1], 0.2, 1e-6);
        }
    }
}

TEST_F(PiercingSwordsTest, GourdSkipsAnEnemySlainBeforeItsTurnWithoutWaiting) {
    rec(3).num = std::vector<int>(5, 3);
    rec(3).penetrate = std::vector<int>(5, 99);
    enemy({1.0f, 2.0f});
    game::EnemyContorller& doomed = enemy({-1.0f, 2.0f});
    enemy({2.0f, -2.0f});
    begin(3, 0);
    ASSERT_EQ(swords().size(), 1u);
    // The volley's picks are already made, and this one is second in line. If the routine still
    // spent an interval on it, the third enemy's sword would come at 0.4 s instead of 0.2 s.
    world.destroy(doomed.entity());
    run_seconds(0.2f);  // the second pick is gone: the third sword follows at once
    auto fired = all<game::Sword4Controller>();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_FLOAT_EQ(fired[1]->target_pos().x, 2.0f);
    run_seconds(0.2f);
    EXPECT_EQ(swords().size(), 2u) << "then the pause, not a wait for the slain one";
}

TEST_F(PiercingSwordsTest, EvolvedGourdSwordsComeFasterAndQuieter) {
    // At the evolved level the talent halves the 0.2 s between swords. With the step before it,
    // the run reaches 0.12 s, just past the second launch.
    slot(3).intervalBonus = 0.5f;
    rec(3).num = std::vector<int>(5, 2);
    rec(3).penetrate = std::vector<int>(5, 99);
    enemy({1.0f, 1.0f});
    enemy({-1.0f, 1.0f});
    begin(3, 4);
    step();
    auto first = all<game::Sword4Controller>();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0]->entity().get<engine::AudioSource>()->volume(), 0.25f);
    run_seconds(0.1f);  // cooldownYJH 0.2 x 0.5
    EXPECT_EQ(all<game::Sword4Controller>().size(), 2u);
}

TEST_F(PiercingSwordsTest, GourdWithoutTargetsRetriesAfterTheRawCooldown) {
    GlobalToolBox::CDBuff = 0.5f;
    rec(3).penetrate = std::vector<int>(5, 99);
    begin(3, 0);
    run_seconds(0.6f);
    // An enemy coming into view does not wake the routine. It looks again when the record's 1 s
    // has passed, so this enemy, here since 0.6 s, is shot at only then.
    enemy({1.0f, 1.0f});
    run_seconds(0.38f);
    EXPECT_TRUE(swords().empty()) << "the buffed 0.5 s pause does not apply";
    run_seconds(0.04f);
    EXPECT_EQ(swords().size(), 1u);
}

TEST_F(PiercingSwordsTest, GourdSwordsVanishAfterPointEightSeconds) {
    // The high limit keeps the sword alive after it strikes, so only its own time can end it. That
    // time is 0.8 s, shorter than the record's 1 s life, and the checks sit at 0.78 s and 0.82 s.
    rec(3).penetrate = std::vector<int>(5, 99);
    enemy({2.0f, 4.0f});
    begin(3, 0);
    ASSERT_EQ(swords().size(), 1u);
    run_seconds(0.78f);
    EXPECT_EQ(swords().size(), 1u);
    run_seconds(0.04f);
    EXPECT_TRUE(swords().empty());
}

}  // namespace
