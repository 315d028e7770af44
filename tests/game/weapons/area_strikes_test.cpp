/*
 * Fires five area weapons from an armed test player and checks where their strikes appear, how
 * long they last, whom they hurt and which buffs they heed. A test first edits the weapon's
 * record, its slot bonuses and the GlobalToolBox buffs, then calls begin with a weapon number and
 * a level index, because some stats are settled when a strike is made. It then moves the clock on
 * and gathers the live controllers again with all<>. Timed events are mostly checked in pairs,
 * just before and just after the expected moment, so the sums in the tests depend on the pauses
 * and hold times of the shared record.
 */
#include "game/weapons/weapons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/shapes.h"
#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/entity.h"
#include "game/content/battle_content.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/hulu2_controller.h"
#include "game/weapons/sword12_controller.h"
#include "game/weapons/sword2_controller.h"
#include "game/weapons/sword8_controller.h"
#include "game/weapons/szjq_controller.h"
#include "game/weapons/weapon_04_area_burst.h"
#include "game/weapons/weapon_06_falling_swords.h"
#include "game/weapons/weapon_07_spinning_blades.h"
#include "game/weapons/weapon_11_rain_gourd.h"

#include "weapon_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

// Level L: one projectile, damage 10 + L, 1 + L/2 s of life, 1 s pause, 0.2 s apart, size 1.
game::SwordDate record(int No) {
    return test::test_record(No, {.hold_step = 0.5f});
}

using P = game::PlayerController;

class AreaStrikesTest : public test::ArmedWeaponTest {
protected:
    AreaStrikesTest()
        : ArmedWeaponTest(record,
                          {&P::szjq, &P::sword_2, &P::sword_8, &P::hulu_template_2, &P::sword_12},
                          "area") {}
};

// Shipped art, each its own; the strikes on the weapon layer, trails on the falling, spinning
// and rain swords; installing again makes nothing new.
TEST_F(AreaStrikesTest, TemplatesUseDistinctShippedSpritesAndInstallOnce) {
    std::string error;
    const auto shipped = test::shipped_sprites(error);
    // Stops the test here on failure, because the next call dereferences the optional.
    ASSERT_TRUE(shipped) << error;
    test::expect_own_shipped_sprites(
        world, {t.szjq, t.sword_2, t.sword_8, t.hulu_template_2, t.sword_12}, *shipped);
    // The gourd only hangs there; the strikes strike.
    for (engine::TemplateRef r : {t.szjq, t.sword_2, t.sword_8, t.sword_12}) {
        const engine::Entity& e = world.prototype(r);
        SCOPED_TRACE(e.name());
        EXPECT_EQ(e.layer(), game::layers::kWeapon);
        EXPECT_TRUE(e.get<engine::BoxShape>() || e.get<engine::CircleShape>());
        // Comparing the two truth values checks both ways: a missing trail on a sword fails, and
        // so does a trail on the burst.
        EXPECT_EQ(e.get<engine::TrailRenderer>() != nullptr, r != t.szjq);
    }
    // Asking for the template a second time must give back the index the fixture already holds,
    // not a fresh template.
    EXPECT_EQ(game::sword_12_template(world).index, t.sword_12.index);
}

// --- area burst ------------------------------------------------------------------------------

TEST_F(AreaStrikesTest, BurstLastsItsClipThenItsAnimationDestroysIt) {
    begin(4, 0);
    auto bursts = all<game::SZJQController>();
    ASSERT_EQ(bursts.size(), 1u);
    const engine::Entity& b = bursts[0]->entity();
    EXPECT_EQ(b.position().xy(), player->entity().position().xy());
    const engine::Animator* a = b.get<engine::Animator>();
    ASSERT_NE(a, nullptr);
    const engine::Animator::Clip* clip = a->clip(game::kSzjqClip);
    ASSERT_NE(clip, nullptr);
    // A looping clip would have no end, and the end of the clip is what removes the burst.
    EXPECT_FALSE(clip->loop);
    EXPECT_FLOAT_EQ(clip->length, game::kSzjqBurstSeconds);
    // It stays put while the player walks away.
    player->entity().set_position(Vec3{1.5f, 0.0f, 0.0f});
    // Stops 0.1 s short of the clip's end; the 0.2 s run further down then ends 0.1 s past it.
    run_seconds(game::kSzjqBurstSeconds - 0.1f);
    bursts = all<game::SZJQController>();
    ASSERT_EQ(bursts.size(), 1u);
    // The origin is where the player stood when the burst was made, so a burst that followed the
    // player would be at x = 1.5.
    EXPECT_EQ(bursts[0]->entity().position().xy(), Vec2{});
    run_seconds(0.2f);
    EXPECT_TRUE(all<game::SZJQController>().empty());
}

TEST_F(AreaStrikesTest, EvolvedBurstSendsASecondTurnedOneWhereThePlayerIsThen) {
    GlobalToolBox::CDBuff = 0.8f;
    slot(4).cooldownBonus = 0.5f;
    begin(4, 4);
    ASSERT_EQ(all<game::SZJQController>().size(), 1u);
    // Moved between the two bursts, so the second one's position shows whether it was read at the
    // start of the volley or at its own moment.
    player->entity().set_position(Vec3{1.0f, 0.5f, 0.0f});
    // Checks at 0.08 s and 0.12 s enclose the arrival of the second burst.
    run_seconds(0.08f);
    ASSERT_EQ(all<game::SZJQController>().size(), 1u);
    run_seconds(0.04f);
    auto bursts = all<game::SZJQController>();
    ASSERT_EQ(bursts.size(), 2u);
    // Relies on all<> listing older controllers first, as other tests here do when they index its
    // result.
    const engine::Entity& second = bursts[1]->entity();
    EXPECT_EQ(second.position().xy(), (Vec2{1.0f, 0.5f}));
    EXPECT_NEAR(second.rotation(), 45.0f, 1e-4f);
    EXPECT_NEAR(bursts[0]->entity().rotation(), 0.0f, 1e-4f);
    // The next pair comes cooldown x CDBuff x cooldownBonus = 0.4 s after the second burst.
    run_seconds(0.36f);
    // At 0.48 s nothing new may have come; by 0.54 s the next pair has begun. The count of three
    // also needs both earlier bursts to be still playing then.
    EXPECT_EQ(all<game::SZJQController>().size(), 2u);
    run_seconds(0.06f);
    EXPECT_EQ(all<game::SZJQController>().size(), 3u);
}

TEST_F(AreaStrikesTest, BurstSizeTakesTheTalentAtEveryLevelAndHitIsFixedAtCreation) {
    slot(4).rangeBonus = 1.2f;
    GlobalToolBox::rangeBuff = 1.5f;
    for (int L : {0, 2, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(4, L);
        auto bursts = all<game::SZJQController>();
        ASSERT_FALSE(bursts.empty());
        game::SZJQController& b = *bursts[0];
        // The product is 1.8 at all three levels, and the same figure must show up as the entity's
        // scale below.
        EXPECT_FLOAT_EQ(b.attack_range(), 1.5f * 1.2f);
        const float hit = 10.0f + static_cast<float>(L);
        EXPECT_FLOAT_EQ(b.hit_value(), hit);
        GlobalToolBox::hitBuff = 3.0f;  // later buffs do not reach a burst already made
        step();
        EXPECT_FLOAT_EQ(b.hit_value(), hit);
        EXPECT_FLOAT_EQ(b.entity().local_scale().x, 1.8f);
        // Put back before the next pass, or the next level's burst would be created with three
        // times its damage.
        GlobalToolBox::hitBuff = 1.0f;
        // The firing routine stops first so that it can add no burst of its own; the old bursts
        // are then destroyed and one step run, so that bursts[0] in the next pass is the new one.
        player->stop_all_routines();
        for (auto* e : all<game::SZJQController>()) world.destroy(e->entity());
        step();
    }
}

TEST_F(AreaStrikesTest, BurstHurtsEveryEnemyItOverlapsOnce) {
    auto& a = enemy({0.2f, 0.0f});
    auto& b = enemy({-0.2f, 0.1f});
    auto& far = enemy({2.5f, 0.0f});
    begin(4, 0);
    // Long enough for many steps of overlap: 1000 - 10 = 990 proves a single hit, where a second
    // would leave 980.
    run_seconds(0.3f);
    EXPECT_FLOAT_EQ(a.Hp, 990.0f);
    EXPECT_FLOAT_EQ(b.Hp, 990.0f);
    EXPECT_FLOAT_EQ(far.Hp, 1000.0f);
}

// --- falling swords --------------------------------------------------------------------------

TEST_F(AreaStrikesTest, FallingSwordHangsThenDropsAndRestsOnTheSpot) {
    // Shorter than the record's 1 s, which sets the sword's end at 0.2 s hanging + 0.2 s falling +
    // 0.5 s resting = 0.9 s.
    rec(6).holdTime = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    enemy({2.0f, 3.0f});
    player->entity().set_position(Vec3{2.0f, 2.0f, 0.0f});  // keeps (2, 3) on screen
    begin(6, 0);
    auto swords = all<game::Sword2Controller>();
    ASSERT_EQ(swords.size(), 1u);
    game::Sword2Controller& s = *swords[0];
    engine::Entity& e = s.entity();
    // The sword starts 3 units straight above its target, y = 3 + 3.
    EXPECT_EQ(e.position().xy(), (Vec2{2.0f, 6.0f}));
    EXPECT_EQ(e.up(), (Vec2{0.0f, 1.0f}));
    EXPECT_EQ(s.target_pos().xy(), (Vec2{2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(s.flight_speed(), 0.0f);
    const engine::Animator* anim = e.get<engine::Animator>();
    ASSERT_NE(anim, nullptr);

    run_seconds(0.18f);
    EXPECT_EQ(e.position().xy(), (Vec2{2.0f, 6.0f})) << "hangs for 0.2 s";
    run_seconds(0.04f);
    EXPECT_FLOAT_EQ(s.flight_speed(), 15.0f);
    EXPECT_LT(e.position().y, 6.0f);
    EXPECT_FALSE(s.landed());
    EXPECT_EQ(e.layer(), game::layers::kWeapon);

    run_seconds(0.2f);  // 3 units at 15 per second
    EXPECT_TRUE(s.landed());
    // Exact equality: the last step of the fall must stop on the target and not run past it.
    EXPECT_EQ(e.position().xy(), (Vec2{2.0f, 3.0f}));
    EXPECT_TRUE(anim->get_bool("isFloor"));
    EXPECT_EQ(e.layer(), game::layers::kLanded);

    // Now at 0.86 s, just before the end at 0.9 s; the last run reaches 0.96 s.
    run_seconds(0.44f);
    // Must be an ASSERT, because the next line reads e, which refers to this sword's entity.
    ASSERT_EQ(all<game::Sword2Controller>().size(), 1u);
    EXPECT_EQ(e.position().xy(), (Vec2{2.0f, 3.0f})) << "rests on the spot";
    run_seconds(0.1f);
    EXPECT_TRUE(all<game::Sword2Controller>().empty()) << "gone holdTime after landing";
}

TEST_F(AreaStrikesTest, FallingSwordsOnePerEnemyCooldownYJHApartAtRawCooldown) {
    GlobalToolBox::CDBuff = 0.5f;  // does not shorten this weapon
    // More than the two enemies on screen, so the volley is limited by the targets and not by num.
    rec(6).num = {4, 4, 4, 4, 4};
    rec(6).holdTime = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f};  // none ends while counted
    enemy({1.0f, 0.0f});
    enemy({-1.0f, 1.0f});
    enemy({20.0f, 0.0f});  // off screen
    begin(6, 0);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 1u);
    run_seconds(0.22f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 2u);
    // Two waits of 0.2 s, then the raw cooldown of 1 s: the next volley at 1.4 s.
    run_seconds(1.1f);
    const std::size_t before = all<game::Sword2Controller>().size();
    // Covers 1.32 s to 1.42 s. Had CDBuff halved the cooldown, the second volley would have struck
    // at 0.9 s and 1.1 s, and no sword would fall in this window.
    run_seconds(0.1f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), before + 1);
}

TEST_F(AreaStrikesTest, FallingSwordsSkipASlainPickButKeepItsWait) {
    rec(6).num = {2, 2, 2, 2, 2};
    rec(6).holdTime = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    auto& a = enemy({1.0f, 0.0f});
    auto& b = enemy({-1.0f, 0.0f});
    begin(6, 0);
    auto first = all<game::Sword2Controller>();
    ASSERT_EQ(first.size(), 1u);
    // The test does not assume which enemy is picked first: it reads the first target, then
    // removes the other enemy before its turn at 0.2 s.
    const Vec2 struck = first[0]->target_pos().xy();
    world.destroy(struck == Vec2{1.0f, 0.0f} ? b.entity() : a.entity());
    run_seconds(0.22f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 1u);
    // The skipped pick's 0.2 s still passed: the next volley comes at 0.4 + 1 s.
    run_seconds(1.1f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 1u);
    run_seconds(0.1f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 2u);
}

TEST_F(AreaStrikesTest, FallingSwordsWithNoneOnScreenTryAgainAfterTheRawCooldown) {
    begin(6, 0);
    EXPECT_TRUE(all<game::Sword2Controller>().empty());
    // Added after the first attempt found nobody, so only a fresh search can find it. That search
    // comes at 1 s, between the checks at 0.96 s and 1.02 s, with no 0.2 s wait added for the
    // empty volley.
    enemy({0.5f, 0.5f});
    run_seconds(0.96f);
    EXPECT_TRUE(all<game::Sword2Controller>().empty());
    run_seconds(0.06f);
    EXPECT_EQ(all<game::Sword2Controller>().size(), 1u);
}

TEST_F(AreaStrikesTest, FallingSwordStatsTakeTheTalentRangeOnlyWhenEvolved) {
    slot(6).rangeBonus = 1.5f;
    slot(6).damageBonus = 2.0f;
    GlobalToolBox::HoldTimeBuff = 2.0f;
    GlobalToolBox::rangeBuff = 1.2f;
    enemy({0.5f, 0.5f});
    // The two sides of the evolution step. Level 3 gives damage 13 x 2 = 26, hold 2.5 x 2 = 5 s
    // and range 1.2; level 4 gives 28, 6 s and 1.2 x 1.5 = 1.8.
    for (int L : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(L));
        begin(6, L);
        auto swords = all<game::Sword2Controller>();
        ASSERT_EQ(swords.size(), 1u);
        EXPECT_FLOAT_EQ(swords[0]->hit_value(), (10.0f + static_cast<float>(L)) * 2.0f);
        EXPECT_FLOAT_EQ(swords[0]->hold_time(), rec(6).holdTime[std::size_t(L)] * 2.0f);
        EXPECT_FLOAT_EQ(swords[0]->range_value(), L == 4 ? 1.2f * 1.5f : 1.2f);
        // Without this the old level's routine would go on dropping swords, and the next pass
        // expects exactly one.
        player->stop_all_routines();
        world.destroy(swords[0]->entity());
        step();
    }
}

// --- spinning blades -------------------------------------------------------------------------

TEST_F(AreaStrikesTest, BladeSpinsTenDegreesAStepAndEndsAfterItsHoldTime) {
    begin(7, 0);
    auto blades = all<game::Sword8Controller>();
    ASSERT_EQ(blades.size(), 1u);
    const engine::Entity& e = blades[0]->entity();
    const Vec2 at = e.position().xy();
    step(3);
    EXPECT_NEAR(e.rotation(), 30.0f, 1e-3f);
    EXPECT_EQ(e.position().xy(), at);
    // Together with the three steps above this stays under the 1 s hold time; the next 0.1 s goes
    // beyond it.
    run_seconds(0.9f);
    EXPECT_EQ(all<game::Sword8Controller>().size(), 1u);
    run_seconds(0.1f);
    EXPECT_TRUE(all<game::Sword8Controller>().empty());
}

TEST_F(AreaStrikesTest, EvolvedBladesStrikeEachPointTwice036SecondsApart) {
    rec(7).num = {2, 2, 2, 2, 2};
    begin(7, 4);  // volley of 2 + min(0, 5) = 2 points
    auto blades = all<game::Sword8Controller>();
    ASSERT_EQ(blades.size(), 1u);
    const Vec2 p = blades[0]->entity().position().xy();
    // The checks at 0.34 s and 0.38 s enclose 0.36 s. Blades at this level hold for 1 + 4/2 = 3 s,
    // so none ends during the test and the counts only grow.
    run_seconds(0.34f);
    EXPECT_EQ(all<game::Sword8Controller>().size(), 1u);
    run_seconds(0.04f);
    blades = all<game::Sword8Controller>();
    ASSERT_EQ(blades.size(), 3u) << "the second blade and, at once, the next point";
    EXPECT_EQ(blades[1]->entity().position().xy(), p);
    EXPECT_NE(blades[2]->entity().position().xy(), p);
    const Vec2 q = blades[2]->entity().position().xy();
    // Now at 0.74 s, past 2 x 0.36 = 0.72 s, when the second point gets its second blade.
    run_seconds(0.36f);
    blades = all<game::Sword8Controller>();
    ASSERT_EQ(blades.size(), 4u);
    EXPECT_EQ(blades[3]->entity().position().xy(), q);
}

TEST_F(AreaStrikesTest, BladePauseIsRawCooldownPlusRawHoldTime) {
    GlobalToolBox::CDBuff = 0.8f;
    GlobalToolBox::HoldTimeBuff = 3.0f;  // the blade lives 3 s, the pause stays 1 + 1 s
    begin(7, 0);
    // A pause shortened by CDBuff would end at 0.8 + 1 = 1.8 s and already show a second blade
    // here; one stretched by HoldTimeBuff would show none at 2.02 s.
    run_seconds(1.96f);
    EXPECT_EQ(all<game::Sword8Controller>().size(), 1u);
    run_seconds(0.06f);
    EXPECT_EQ(all<game::Sword8Controller>().size(), 2u);
}

// --- rain gourd ------------------------------------------------------------------------------

TEST_F(AreaStrikesTest, RainGourdHoldsStillDuringTheVolleyThenFollowsAtItsSpeed) {
    rec(11).num = {4, 4, 4, 4, 4};
    begin(11, 2);
    auto gourds = all<game::Hulu2Controller>();
    ASSERT_EQ(gourds.size(), 1u);
    engine::Entity& g = gourds[0]->entity();
    EXPECT_EQ(g.position().xy(), (Vec2{0.0f, 4.5f}));
    // The gourd hangs upside down, its up vector pointing at the ground; the tolerance allows for
    // rounding in the rotation.
    EXPECT_NEAR(g.up().x, 0.0f, 1e-5f);
    EXPECT_NEAR(g.up().y, -1.0f, 1e-5f);
    player->entity().set_position(Vec3{2.0f, 0.0f, 0.0f});
    run_seconds(0.5f);  // three more swords, 0.2 s apart; the gourd waits
    EXPECT_EQ(g.position().xy(), (Vec2{0.0f, 4.5f}));
    run_seconds(0.5f);  // the volley ended at 0.8 s: back toward its place at its own speed
    // Strictly between the old and the new place: the gourd has set off but did not jump there.
    EXPECT_GT(g.position().x, 0.0f);
    EXPECT_LT(g.position().x, 2.0f);
    run_seconds(0.8f);  // in its place before the next volley at 1.8 s
    EXPECT_EQ(g.position().xy(), (Vec2{2.0f, 4.5f}));
    player->entity().set_position(Vec3{-2.0f, 0.0f, 0.0f});
    // Now at 2.1 s, inside the volley that runs from 1.8 s to 2.6 s.
    run_seconds(0.3f);  // the next volley holds it again
    EXPECT_EQ(g.position().xy(), (Vec2{2.0f, 4.5f}));
}

TEST_F(AreaStrikesTest, RainVolleyIsItsOwnNumFallingNearThePointBelowTheGourd) {
    rec(11).num = {4, 4, 4, 4, 4};
    slot(11).numBonus = 3;  // neither adds rain swords
    GlobalToolBox::numOfSwordBuff = 2;
    // Spread is 0.5 x 2 = 1 unit around the origin, where the player stands; with rangeBuff it
    // would be 10.
    rec(11).range = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    slot(11).rangeBonus = 2.0f;
    GlobalToolBox::rangeBuff = 10.0f;                      // does not widen the rain
    rec(11).cooldownYJH = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // the whole volley at once
    begin(11, 0);
    auto swords = all<game::Sword12Controller>();
    ASSERT_EQ(swords.size(), 4u);
    for (auto* s : swords) {
        EXPECT_LE(engine::distance(s->target_pos().xy(), Vec2{}), 1.0f + 1e-4f);
        EXPECT_FLOAT_EQ(s->hit_value(), 10.0f);
    }
    // 3.5 to 5.5 units at 15 per second: none is there within 0.2 s.
    run_seconds(0.2f);
    for (auto* s : swords) EXPECT_FALSE(s->landed());
    game::Sword12Controller* first = nullptr;
    // Steps singly to catch the moment of landing, since the swords fall different distances. The
    // limit of 20 steps makes a sword that never lands fail the test and not hang it.
    for (int i = 0; i < 20 && !first; ++i) {
        step();
        for (auto* s : swords)
            if (s->landed()) first = s;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->entity().layer(), game::layers::kLanded);
    EXPECT_EQ(first->entity().position().xy(), first->target_pos().xy());
    // Held as a reference that can be asked whether the entity still exists, because the
    // controller pointer must not be used once the sword is gone.
    const engine::EntityRef ref = first->entity().ref();
    run_seconds(0.08f);
    EXPECT_NE(ref.get(), nullptr);
    run_seconds(0.04f);
    EXPECT_EQ(ref.get(), nullptr) << "gone 0.1 s after arriving";
}

TEST_F(AreaStrikesTest, EvolvedRainGourdBecomesTwoGourdsEachWithItsOwnVolley) {
    rec(11).num = {5, 5, 5, 5, 5};
    rec(11).cooldownYJH = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // a whole volley at once
    slot(11).numBonusPer = 1.5f;
    begin(11, 4);
    // One step is enough for the first gourd to go and for both new ones to release their volleys.
    step();
    auto gourds = all<game::Hulu2Controller>();
    ASSERT_EQ(gourds.size(), 2u) << "the first gourd is gone";
    std::vector<float> xs;
    for (auto* h : gourds) {
        xs.push_back(h->my_position().x);
        EXPECT_FLOAT_EQ(h->my_position().y, 4.5f);
    }
    // Sorted so that the test does not depend on which gourd is listed first; they stand 1 unit to
    // either side of the player.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{-1.0f, 1.0f}));
    EXPECT_EQ(all<game::Sword12Controller>().size(), 16u) << "ceil(1.5 x 5) = 8 each";
    // Ever after: the routines go on, the pair stays.
    run_seconds(1.2f);
    EXPECT_EQ(all<game::Hulu2Controller>().size(), 2u);
    // Sixteen again, but new ones: the first volley landed and vanished well before 1 s, when the
    // cooldown brought the second, which is still falling at 1.2 s.
    EXPECT_EQ(all<game::Sword12Controller>().size(), 16u);
}

}  // namespace
