/*
 * Runs four weapons in a bare battle: a ring that follows the player, a widening wave, swords that
 * bounce off walls, and a ring that spirals out from its launch point. A test first edits the
 * record, talent slot or global buffs, then calls begin, which launches at once if there is
 * something to launch. That order matters, because a sword takes its numbers when it is made. Time
 * then advances in steps of 0.02 s, usually to just before and just after an expected moment.
 * Tests that loop over cases clean up after each, since leftover swords would be counted in the
 * next.
 */
#include "game/weapons/weapons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/content/battle_content.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/sword10_controller.h"
#include "game/weapons/sword3_controller.h"
#include "game/weapons/sword5_controller.h"
#include "game/weapons/sword6_controller.h"
#include "game/weapons/weapon_01_orbit_sword.h"
#include "game/weapons/weapon_09_spiral_ring.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

// Level L: one projectile, damage 10 + L, 180 degrees (or units) per second, 2 s of life,
// 1 s pause, size 1.
game::SwordDate record(int No) {
    return test::test_record(No, {.speed = 180.0f, .holdTime = 2.0f});
}

using test::turn;
using P = game::PlayerController;

class OrbitingSwordsTest : public test::ArmedWeaponTest {
protected:
    OrbitingSwordsTest()
        : ArmedWeaponTest(record, {&P::sword_3, &P::sword_6, &P::sword_5, &P::sword_10}, "sword") {}

    // Routines stop first, or they could launch again after the swords are gone. The closing step
    // lets the destruction take effect before the next case counts swords.
    void clear() {
        player->stop_all_routines();
        for (engine::Entity* e : tagged()) world.destroy(*e);
        step();
    }
    Vec2 from_player(const engine::Entity& e) const {
        return e.position().xy() - player->entity().position().xy();
    }
    // A bouncing sword tells the walls apart by tag, so the tag is the part that decides the
    // result. Layer and box are the same for every wall, including one whose tag means nothing to
    // the sword.
    engine::Entity& wall(const std::string& tag, Vec2 at, Vec2 size) {
        engine::Entity& w = world.create(tag);
        w.set_tag(tag);
        w.set_layer(game::layers::kWall);
        w.set_position(Vec3{at, 0.0f});
        w.add<engine::BoxShape>(size);
        return w;
    }
};

TEST_F(OrbitingSwordsTest, TemplatesUseDistinctShippedSpritesTrailsWhereNamed) {
    std::string error;
    const auto shipped = test::shipped_sprites(error);
    ASSERT_TRUE(shipped) << error;
    test::expect_own_shipped_sprites(world, {t.sword_3, t.sword_6, t.sword_5, t.sword_10},
                                     *shipped);
    struct Case {
        engine::TemplateRef r;
        bool trail;
    };
    // The two kinds without a trail are checked for its absence too, so adding one to those
    // templates fails here.
    for (Case c : {Case{t.sword_3, true}, Case{t.sword_6, true}, Case{t.sword_5, false},
                   Case{t.sword_10, false}}) {
        const engine::Entity& e = world.prototype(c.r);
        SCOPED_TRACE(e.name());
        EXPECT_EQ(e.layer(), game::layers::kWeapon);
        EXPECT_NE(e.get<engine::BoxShape>(), nullptr);
        EXPECT_EQ(e.get<engine::TrailRenderer>() != nullptr, c.trail);
    }
    // Asking for a template that is already installed must return the same index, not build a
    // second prototype.
    EXPECT_EQ(game::sword_3_template(world).index, t.sword_3.index);
    EXPECT_EQ(game::sword_10_template(world).index, t.sword_10.index);
}

// Four swords at 180 degrees per second: one every 0.5 s, ending 90 degrees apart, turning
// the way the sign of the speed says.
TEST_F(OrbitingSwordsTest, OrbitRingOfFourEndsEvenlySpacedEitherWay) {
    for (float speed : {180.0f, -180.0f}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        // Every level gets the same value, so the case does not depend on which level is read.
        rec(1).num = std::vector<int>(5, 4);
        rec(1).speed = std::vector<float>(5, speed);
        begin(1, 0);
        ASSERT_EQ(all<game::Sword3Controller>().size(), 1u);
        // The interval is one turn divided by the swords: 360 / 180 / 4 = 0.5 s. The checks at
        // 0.48 s and 0.52 s enclose the moment of the second sword.
        run_seconds(0.48f);
        EXPECT_EQ(all<game::Sword3Controller>().size(), 1u);
        run_seconds(0.04f);
        EXPECT_EQ(all<game::Sword3Controller>().size(), 2u) << "interval 360 / 180 / 4";
        // This reaches 1.5 s, when the fourth sword appears. The first one lives until 2 s, so
        // this is a window in which the whole ring exists.
        run_seconds(0.98f);  // the fourth sword was just made
        step();              // and has taken its first turn
        const auto ring = all<game::Sword3Controller>();
        ASSERT_EQ(ring.size(), 4u);
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
            SCOPED_TRACE(i);
            const float a = engine::angle_of(from_player(ring[i]->entity()));
            const float b = engine::angle_of(from_player(ring[i + 1]->entity()));
            // begin() makes the first sword outside a frame: it misses at most one step's turn.
            EXPECT_NEAR(std::fabs(turn(a, b)), 90.0f, i == 0 ? 3.61f : 1e-2f);
            // The angle from the younger sword to the older has the sign of the speed. A product
            // above zero therefore covers both turning directions with one check.
            EXPECT_GT(turn(a, b) * speed, 0.0f) << "older swords are ahead in the turn";
            EXPECT_NEAR(from_player(ring[i]->entity()).length(), 2.0f, 1e-3f);
        }
        clear();
    }
}

// A ring that does not turn, or a level with no swords, still ends each cycle in its pause,
// so the routine reads the next level as usual (before, it ended for good).
TEST_F(OrbitingSwordsTest, AStillOrEmptyRingKeepsCyclingAndTakesTheNextLevel) {
    // With speed 0 no interval can be derived from the turn, so both swords of the still ring
    // appear at once. The empty ring makes none and has only its pause to wait for.
    struct Case {
        const char* name;
        int num0;
        float speed0;
        std::size_t made0;  // swords of the level-0 cycle
    };
    for (const Case c : {Case{"still", 2, 0.0f, 2}, Case{"empty", 0, 180.0f, 0}}) {
        SCOPED_TRACE(c.name);
        rec(1).num = {c.num0, 2, 2, 2, 2};
        rec(1).speed = {c.speed0, 180.0f, 180.0f, 180.0f, 180.0f};
        begin(1, 0);
        EXPECT_EQ(all<game::Sword3Controller>().size(), c.made0);
        // Only the stored level changes here. The routine already running has to pick it up by
        // itself when its next cycle starts.
        player->mySkills.set(1, 1);
        // With no interval to subtract, the pause is the full 3 s. The still swords expired at 2
        // s, so the single sword counted at 3.1 s belongs to the new ring.
        run_seconds(3.1f);  // the level-0 pause: 1 s cooldown + 2 s of life
        EXPECT_EQ(all<game::Sword3Controller>().size(), 1u) << "the level-1 ring has begun";
        run_seconds(1.0f);  // 360 / 180 / 2
        EXPECT_EQ(all<game::Sword3Controller>().size(), 2u);
        clear();
    }
}

TEST_F(OrbitingSwordsTest, OrbitSwordsFollowThePlayerKeepingRadiusAndPointDown) {
    begin(1, 0);
    run_seconds(0.2f);
    auto ring = all<game::Sword3Controller>();
    ASSERT_EQ(ring.size(), 1u);
    engine::Entity& s = ring[0]->entity();
    const float before = engine::angle_of(from_player(s));
    // The jump tests that the sword keeps its own angle and radius about the player. If the angle
    // were worked out again from the old world position, it would leap instead of advancing by 3.6
    // degrees, one step's turn.
    player->entity().set_position(Vec3{3.0f, -1.0f, 0.0f});
    step();
    EXPECT_NEAR(from_player(s).length(), 2.0f, 1e-3f);
    EXPECT_NEAR(turn(engine::angle_of(from_player(s)), before), 180.0f * 0.02f, 1e-2f);
    // The blade points straight down wherever the sword is on its circle; its orientation does not
    // turn with the orbit.
    EXPECT_NEAR(s.up().x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.up().y, -1.0f, 1e-5f);
}

// Level 0 holds 2 s of life and a 1 s pause: with one sword (interval 2 s) the next ring
// comes 1 + 2 - 2 s after the last sword, i.e. a cooldown after it has expired.
TEST_F(OrbitingSwordsTest, OrbitNextRingComesACooldownAfterTheLastSwordExpires) {
    begin(1, 0);
    // The sword lives until 2 s and the next follows at 3 s. The four checks sit one step or so to
    // either side of those two moments.
    run_seconds(1.98f);
    EXPECT_EQ(all<game::Sword3Controller>().size(), 1u);
    run_seconds(0.04f);
    EXPECT_TRUE(all<game::Sword3Controller>().empty());
    run_seconds(0.94f);
    EXPECT_TRUE(all<game::Sword3Controller>().empty());
    run_seconds(0.04f);
    EXPECT_EQ(all<game::Sword3Controller>().size(), 1u);
}

// A level taken while a ring is being made changes only the next ring; damage and the
// orbit's numbers are fixed when each sword is made.
TEST_F(OrbitingSwordsTest, OrbitLevelRaisedMidVolleyWaitsForTheNextRing) {
    rec(1).num = std::vector<int>(5, 2);
    rec(1).holdTime = {2.0f, 3.0f, 3.0f, 3.0f, 3.0f};
    begin(1, 0);
    // The level changes after the first sword but before the second. Only a level held for the
    // whole ring gives the second sword 10 x 2 = 20 instead of 11 x 2 = 22.
    player->mySkills.set(1, 1);
    GlobalToolBox::hitBuff = 2.0f;  // after the first sword: only later ones feel it
    run_seconds(1.02f);             // interval 360 / 180 / 2 = 1 s
    auto ring = all<game::Sword3Controller>();
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_FLOAT_EQ(ring[0]->hit_value(), 10.0f);
    EXPECT_FLOAT_EQ(ring[1]->hit_value(), 20.0f) << "level 0 still, new hit buff";
    EXPECT_FLOAT_EQ(ring[1]->hold_time(), 2.0f);
    run_seconds(3.0f);  // the last sword's interval, then cooldown 1 + life 2 - interval 1
    // The list is fetched again because the earlier swords have expired by now and their pointers
    // must not be used. At 4.02 s only the new ring's first sword is left.
    ring = all<game::Sword3Controller>();
    ASSERT_FALSE(ring.empty());
    EXPECT_FLOAT_EQ(ring.back()->hit_value(), 22.0f);
    EXPECT_FLOAT_EQ(ring.back()->hold_time(), 3.0f);
}

TEST_F(OrbitingSwordsTest, OrbitEvolvedTakesTheSpeedTalentInDataAndInterval) {
    slot(1).speedBonus = 2.0f;
    GlobalToolBox::speedOfSwordBuff = 0.5f;
    rec(1).speed = std::vector<float>(5, -180.0f);
    for (int L : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        // The cycle is filled in by hand so that the interval can be compared with the speed of a
        // sword launched at the same level. Both must take the talent at the same level, or the
        // ring would be unevenly spaced.
        game::LaunchCycle c;
        c.record = rec(1);
        c.slot = &slot(1);
        c.level = L;
        c.count = 2;
        // At level 3 the speed is 180 x 0.5 = 90, so two swords are 360 / 90 / 2 = 2 s apart. At
        // level 4 the talent doubles it back to 180 and the interval drops to 1 s. The negative
        // sign does not reach the interval.
        EXPECT_FLOAT_EQ(game::orbit_interval(c), L == 4 ? 1.0f : 2.0f);
        begin(1, L);
        auto ring = all<game::Sword3Controller>();
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_FLOAT_EQ(ring[0]->飞行速度, L == 4 ? -180.0f : -90.0f) << "sign kept";
        clear();
    }
}

// Below the evolved level only left or right; evolved, along the steering itself.
TEST_F(OrbitingSwordsTest, WaveDirectionFollowsLookDirection) {
    struct Case {
        int level;
        Vec2 look, flies, x_axis;
    };
    const Vec2 sideways = Vec2{-1.0f, 0.01f}.normalized();
    // A look straight up or down has no sideways part and falls to the left. The sprite's x axis
    // keeps one nearly level direction below the evolved level; evolved, it lies along the flight
    // line but points to the left half, so it is reversed for a look to the right.
    for (Case c : {Case{0, {0.0f, 1.0f}, {-1.0f, 0.0f}, sideways},
                   Case{0, {0.0f, -1.0f}, {-1.0f, 0.0f}, sideways},
                   Case{3, {0.6f, 0.8f}, {1.0f, 0.0f}, sideways},
                   Case{4, {0.6f, 0.8f}, {0.6f, 0.8f}, {-0.6f, -0.8f}},
                   Case{4, {-0.6f, 0.8f}, {-0.6f, 0.8f}, {-0.6f, 0.8f}}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " look " + std::to_string(c.look.x) +
                     ", " + std::to_string(c.look.y));
        auto* w = world.instantiate(t.sword_6, Vec3{}).get<game::Sword6Controller>();
        ASSERT_NE(w, nullptr);
        // Launch settles the direction for the level before SetData takes the record's numbers;
        // the checks read the direction only after both.
        w->Launch(c.look, c.level);
        w->SetData(rec(2), c.level);
        EXPECT_NEAR(w->flight_dir().x, c.flies.x, 1e-5f);
        EXPECT_NEAR(w->flight_dir().y, c.flies.y, 1e-5f);
        EXPECT_NEAR(w->entity().right().x, c.x_axis.x, 1e-4f);
        EXPECT_NEAR(w->entity().right().y, c.x_axis.y, 1e-4f);
        step();
        const Vec2 moved = w->entity().position().xy();
        // The wave covers 8 units per second, so one 0.02 s step moves it 0.16 along its
        // direction.
        EXPECT_NEAR(moved.x, c.flies.x * 8.0f * 0.02f, 1e-4f);
        EXPECT_NEAR(moved.y, c.flies.y * 8.0f * 0.02f, 1e-4f);
        world.destroy(w->entity());
        step();
    }
}

TEST_F(OrbitingSwordsTest, WaveGrowsLinearlyToItsAttackRange) {
    // Size runs from 1 to the attack range over the life: after half of the 1 s it is 1 + (3 - 1)
    // x 0.5 = 2, and after 0.98 s it is 2.96. The trail's width has to follow the same value.
    rec(2).range = std::vector<float>(5, 3.0f);
    rec(2).holdTime = std::vector<float>(5, 1.0f);
    rec(2).cooldown = std::vector<float>(5, 10.0f);  // no second wave meanwhile
    begin(2, 0);
    auto waves = all<game::Sword6Controller>();
    ASSERT_EQ(waves.size(), 1u);
    engine::Entity& e = waves[0]->entity();
    run_seconds(0.5f);
    EXPECT_NEAR(e.local_scale().x, 2.0f, 1e-3f);
    EXPECT_NEAR(e.local_scale().y, 2.0f, 1e-3f);
    EXPECT_NEAR(e.get<engine::TrailRenderer>()->start_width(), 2.0f, 1e-3f);
    run_seconds(0.48f);
    EXPECT_NEAR(e.local_scale().x, 2.96f, 1e-3f);
    run_seconds(0.04f);
    EXPECT_TRUE(all<game::Sword6Controller>().empty()) << "life over at 1 s";
}

TEST_F(OrbitingSwordsTest, WaveHoldTimeTalentAtEveryLevelRangeTalentOnlyEvolved) {
    slot(2).holdTimeBonus = 1.5f;
    slot(2).rangeBonus = 2.0f;
    GlobalToolBox::speedOfSwordBuff = 1.5f;
    for (int L : {0, 3, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(2, L);
        auto waves = all<game::Sword6Controller>();
        ASSERT_EQ(waves.size(), 1u);
        // Life takes its talent at every level, 2 x 1.5 = 3 s. The range doubles only at level 4,
        // and the speed feels just the global buff, 8 x 1.5 = 12.
        EXPECT_FLOAT_EQ(waves[0]->life(), 3.0f);
        EXPECT_FLOAT_EQ(waves[0]->attack_range(), L == 4 ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(waves[0]->flight_speed(), 12.0f);
        clear();
    }
}

// A sword flying into each wall is mirrored at it; anything else leaves it flying on.
TEST_F(OrbitingSwordsTest, BouncingSwordMirrorsOffEachWall) {
    struct Case {
        std::string tag;
        Vec2 wall_at, wall_size, in, out;
    };
    // Top and bottom walls flip the vertical part of the facing, left and right walls the
    // horizontal part. The last case puts the same box as the right wall in the way under another
    // tag, and the facing must not change.
    const std::vector<Case> cases = {
        {"topwall", {0.0f, 0.6f}, {4.0f, 0.1f}, {0.6f, 0.8f}, {0.6f, -0.8f}},
        {"bottomwall", {0.0f, -0.6f}, {4.0f, 0.1f}, {0.6f, -0.8f}, {0.6f, 0.8f}},
        {"leftwall", {-0.6f, 0.0f}, {0.1f, 4.0f}, {-0.6f, 0.8f}, {0.6f, 0.8f}},
        {"rightwall", {0.6f, 0.0f}, {0.1f, 4.0f}, {0.6f, 0.8f}, {-0.6f, 0.8f}},
        {"Untagged", {0.6f, 0.0f}, {0.1f, 4.0f}, {0.6f, 0.8f}, {0.6f, 0.8f}},
    };
    rec(5).speed = std::vector<float>(5, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        engine::Entity& w = wall(c.tag, c.wall_at, c.wall_size);
        engine::Entity& e = world.instantiate(t.sword_5, Vec3{});
        e.set_up(c.in);
        e.get<game::Sword5Controller>()->SetData(rec(5), 0);
        run_seconds(0.2f);  // 5 units per second: into the wall and back out
        EXPECT_NEAR(e.up().x, c.out.x, 1e-4f);
        EXPECT_NEAR(e.up().y, c.out.y, 1e-4f);
        // Both go before the next case, or the sword would start between two walls and could
        // bounce off the wrong one.
        world.destroy(e);
        world.destroy(w);
        step();
    }
}

TEST_F(OrbitingSwordsTest, BouncingVolleyHasUnitFacingsAndNoPierceLimit) {
    rec(5).num = std::vector<int>(5, 3);
    rec(5).speed = std::vector<float>(5, 0.0f);  // stays on the enemy it was made on
    auto& pig_hit = spawn<game::EnemyContorller>(pig, {0.0f, 0.0f});
    begin(5, 0);
    auto volley = all<game::Sword5Controller>();
    ASSERT_EQ(volley.size(), 3u);
    // The launch directions are not asserted, only that each facing has length 1. Speed is applied
    // along the facing, so any other length would change how fast the sword flies.
    for (auto* s : volley) EXPECT_NEAR(s->entity().up().length(), 1.0f, 1e-5f);
    run_seconds(0.1f);
    // Three swords rest on the enemy and each hurts it once: 1000 - 3 x 10 = 970. All three are
    // still there afterwards, so the hits did not use them up.
    EXPECT_FLOAT_EQ(pig_hit.Hp, 1000.0f - 3 * 10.0f) << "each sword hurts, none goes";
    EXPECT_EQ(all<game::Sword5Controller>().size(), 3u);
    // These steps lead to 2.02 s, 2.98 s and 3.02 s. The volley lives 2 s, and the 1 s cooldown
    // counts from its end, not from its launch.
    run_seconds(1.92f);
    EXPECT_TRUE(all<game::Sword5Controller>().empty());
    run_seconds(0.96f);
    EXPECT_TRUE(all<game::Sword5Controller>().empty()) << "a cooldown after the volley expired";
    run_seconds(0.04f);
    EXPECT_EQ(all<game::Sword5Controller>().size(), 3u);
}

TEST_F(OrbitingSwordsTest, SpiralRingStartsAboveThenClockwiseAndStaysAtTheLaunchPoint) {
    rec(9).num = std::vector<int>(5, 4);
    player->entity().set_position(Vec3{1.0f, 2.0f, 0.0f});
    begin(9, 0);
    auto ring = all<game::Sword10Controller>();
    ASSERT_EQ(ring.size(), 4u);
    // Offsets from the player at radius 1, starting at the top and going a quarter turn clockwise
    // for each sword.
    const Vec2 expected[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(from_player(ring[i]->entity()).x, expected[i].x, 1e-5f);
        EXPECT_NEAR(from_player(ring[i]->entity()).y, expected[i].y, 1e-5f);
        // The facing turned with it: right of the ring's tangent at the top.
        EXPECT_NEAR(
            turn(engine::angle_of(ring[i]->entity().up()), engine::angle_of(expected[i]) - 90.0f),
            0.0f, 1e-3f);
    }
    // Moving the player away shows that the centre was stored at launch: the distances below are
    // measured from (1, 2), not from the player's new place.
    player->entity().set_position(Vec3{-3.0f, 0.0f, 0.0f});
    step(10);
    const Vec2 launch{1.0f, 2.0f};
    const Vec2 off = ring[0]->entity().position().xy() - launch;
    // Ten steps are 0.2 s. The radius grows by one unit per second to 1.2, while the angle
    // advances 180 x 0.2 = 36 degrees from the top. That turn is counterclockwise, although the
    // ring was laid out clockwise.
    EXPECT_NEAR(off.length(), 1.0f + 10 * 0.02f, 1e-4f) << "widens per step, own centre";
    EXPECT_NEAR(turn(engine::angle_of(off), 90.0f), 180.0f * 0.2f, 1e-2f);
}

TEST_F(OrbitingSwordsTest, SpiralEvolvedTakesTheSpeedTalentDamageFixedAtCreation) {
    slot(9).speedBonus = 2.0f;
    slot(9).damageBonus = 3.0f;
    player->hitByPlayerLevel = 2.0f;
    for (int L : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(9, L);
        auto ring = all<game::Sword10Controller>();
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_FLOAT_EQ(ring[0]->angular_speed(), L == 4 ? 360.0f : 180.0f);
        // Player factor and damage talent apply at both levels, giving 13 x 6 = 78 and 14 x 6 =
        // 84. The speed talent waits for level 4.
        const float hit = (10.0f + static_cast<float>(L)) * 2.0f * 3.0f;
        EXPECT_FLOAT_EQ(ring[0]->hit_value(), hit);
        GlobalToolBox::hitBuff = 5.0f;
        step();
        EXPECT_FLOAT_EQ(ring[0]->hit_value(), hit);
        // The buff returns to 1 before the next pass, or the level 4 sword would be made with five
        // times the damage.
        GlobalToolBox::hitBuff = 1.0f;
        clear();
    }
}

}  // namespace
