/*
 * Checks how a player takes its starting stats from saved preferences, and how steering, hits,
 * regeneration and gems then change it. A test sets any preferences, static GlobalToolBox values
 * or context switches it needs before make_player, then drives the player by direct calls such as
 * GetHurt and GetExp or by letting simulated time run. Results are read from the player's public
 * fields, its components, the images wired to HP_UI and Exp_UI, and the calls recorded in events.
 * The unbuffed figures behind the numbers are 240 hit points, a reduction of 5 and a speed of 3.
 */
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/widgets.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/frontend/game_ui_controller.h"
#include "game/frontend/saved_progress.h"

namespace {

using engine::Vec2;
using game::GlobalToolBox;
using game::PlayerController;

class PlayerTest : public test::BareBattleTest {
protected:
    engine::Image& bar(const std::string& name) { return world.create(name).add<engine::Image>(); }
    // Protection after a hit shows as a disabled BoxShape, so the test asks the collider and not a
    // timer.
    bool untouchable(const PlayerController& p) {
        return !p.entity().get<engine::BoxShape>()->enabled();
    }
    engine::Color colour(const PlayerController& p) {
        return p.entity().get<engine::SpriteRenderer>()->color();
    }
};

// The two saved levels go in; the remaining fields are the stats expected from them.
struct Cultivation {
    int player_level;
    int exp_level;
    float hit, hp, reduce, regen, exp;
};

class PlayerCultivationTest : public PlayerTest,
                              public ::testing::WithParamInterface<Cultivation> {};

// Player levels raise hit, hit points, reduction and regeneration in turn, each by a factor of
// 1.15. Level 4 has raised each once (240 x 1.15 = 276); level 7 has raised the first three twice
// (240 x 1.3225 = 317.4) and regeneration once (5.75). Each experience level adds 0.02, so level 3
// gives 1.06.
TEST_P(PlayerCultivationTest, SavedLevelsSetTheStartingStats) {
    const Cultivation c = GetParam();
    services.preferences.set_int(game::keys::kPlayerLevel, c.player_level);
    services.preferences.set_int(game::keys::kGlobalExpSpeedLevel, c.exp_level);
    PlayerController& p = make_player();
    EXPECT_EQ(PlayerController::palyer, &p);
    EXPECT_NEAR(p.hitByPlayerLevel, c.hit, 1e-4f);
    EXPECT_NEAR(p.HpMax, c.hp, 1e-3f);
    EXPECT_EQ(p.HpMaxOriginal, p.HpMax);
    EXPECT_EQ(p.Hp, p.HpMax);
    EXPECT_NEAR(p.reduceHurt, c.reduce, 1e-4f);
    EXPECT_NEAR(p.HpUpSpeed, c.regen, 1e-4f);
    EXPECT_NEAR(p.globalExpSpeed, c.exp, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerCultivationTest,
                         ::testing::Values(Cultivation{0, 0, 1.0f, 240.0f, 5.0f, 5.0f, 1.0f},
                                           Cultivation{4, 0, 1.15f, 276.0f, 5.75f, 5.75f, 1.0f},
                                           // A new player's stored level.
                                           Cultivation{5, 3, 1.3225f, 276.0f, 5.75f, 5.75f, 1.06f},
                                           Cultivation{7, 10, 1.3225f, 317.4f, 6.6125f, 5.75f,
                                                       1.2f}));

TEST_F(PlayerTest, PalyerClearsWhenThePlayerGoes) {
    PlayerController& p = make_player();
    world.destroy(p.entity());
    // No step runs in between, so the static pointer has to be cleared within destroy itself.
    EXPECT_EQ(PlayerController::palyer, nullptr);
}

TEST_F(PlayerTest, StickPastTheDeadZoneSteersAtFullSpeedAndKeepsTheFacing) {
    PlayerController& p = make_player();
    EXPECT_EQ(p.LookDirection(), (Vec2{0.0f, -1.0f}));

    // The rows run in order on one player, because the released stick must keep the facing the row
    // before it set. In the last row y is only 0.05 but still counts, since x is past the dead
    // zone; dividing by the length 1.00125 gives -0.99875 and 0.04994.
    struct Case {
        Vec2 stick;
        Vec2 move;
        Vec2 look;
    } cases[] = {
        {{0.1f, -0.1f}, {0.0f, 0.0f}, {0.0f, -1.0f}},  // the dead zone is strict
        {{0.3f, 0.4f}, {0.6f, 0.8f}, {0.6f, 0.8f}},    // speed does not follow deflection
        {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.6f, 0.8f}},    // released: facing kept
        {{-1.0f, 0.05f}, {-0.99875f, 0.04994f}, {-0.99875f, 0.04994f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        world.input().set_joystick(c.stick);
        step();
        EXPECT_NEAR(p.Move().x, c.move.x, 1e-4f);
        EXPECT_NEAR(p.Move().y, c.move.y, 1e-4f);
        EXPECT_NEAR(p.LookDirection().x, c.look.x, 1e-4f);
        EXPECT_NEAR(p.LookDirection().y, c.look.y, 1e-4f);
    }
}

TEST_F(PlayerTest, MovesAtItsSpeedTimesTheBuffAndPublishesItsPosition) {
    GlobalToolBox::speedOfPlayer = 1.5f;
    PlayerController& p = make_player(Vec2{1.0f, 2.0f});
    world.input().set_joystick({1.0f, 0.0f});
    // One second is 50 fixed steps of 0.02 s at 3 x 1.5 = 4.5 units a second. The body ends at
    // 5.5, while the published position lags by one step, 0.09, and stands at 5.41.
    run_seconds(1.0f);
    EXPECT_EQ(p.entity().get<engine::Body>()->velocity, (Vec2{4.5f, 0.0f}));
    // The position published is the one before the body's move of the same step.
    EXPECT_NEAR(GlobalToolBox::playerPosition.x, 1.0f + 4.5f * 0.98f, 1e-3f);
    EXPECT_NEAR(GlobalToolBox::playerPosition.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.entity().position().x, 1.0f + 4.5f, 1e-3f);
}

// A hit costs its size less 5, and never less than nothing: 35 takes 30, 5.5 takes 0.5, and 4
// takes 0 instead of healing 1.
TEST_F(PlayerTest, HitsLoseTheirExcessOverTheReduction) {
    struct Case {
        float h;
        float hp_after;
    } cases[] = {{35.0f, 210.0f}, {4.0f, 240.0f}, {5.0f, 240.0f}, {5.5f, 239.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hit " << c.h);
        // A new player for each row starts again at 240 hit points and without the protection left
        // by the last hit.
        PlayerController& p = make_player();
        engine::Image& hp_bar = bar("HP");
        p.HP_UI = hp_bar;
        p.GetHurt(c.h);
        EXPECT_FLOAT_EQ(p.Hp, c.hp_after);
        EXPECT_FLOAT_EQ(hp_bar.fill_amount(), c.hp_after / 240.0f);
        world.destroy(p.entity());
        step();
    }
}

TEST_F(PlayerTest, AHitFlashesRedAndMakesThePlayerUntouchableForHalfASecond) {
    PlayerController& p = make_player();
    const engine::Color original = colour(p);
    p.GetHurt(4.0f);  // costs nothing, still flashes and protects
    EXPECT_TRUE(untouchable(p));
    EXPECT_EQ(colour(p), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    // The checks at 0.18 s and 0.22 s bracket the end of the flash; the collider stays off well
    // after the colour is back, until the check at 0.5 s.
    run_seconds(0.18f);
    EXPECT_EQ(colour(p), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    run_seconds(0.04f);
    EXPECT_EQ(colour(p), original);
    EXPECT_TRUE(untouchable(p));
    run_seconds(0.28f);
    EXPECT_FALSE(untouchable(p));
    // The event is sent even though the hit cost nothing, and it carries hit points (240), not the
    // size of the hit (4).
    ASSERT_EQ(events.hurts.size(), 1u);
    EXPECT_EQ(events.hurts[0], 240.0f);
}

TEST_F(PlayerTest, PauseFreezesTheInvulnerabilityAndTheFlash) {
    PlayerController& p = make_player();
    p.GetHurt(50.0f);
    // Both effects count scaled game time, so two seconds at scale 0 use up none of the half
    // second.
    world.set_time_scale(0.0f);
    run_seconds(2.0f);
    EXPECT_TRUE(untouchable(p));
    EXPECT_EQ(colour(p), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(PlayerTest, AHitThatLeavesExactlyZeroEndsTheRun) {
    // Gives the world the tagged canvas with its GameUIController, as the real battle has, before
    // the player is made.
    engine::Entity& canvas = world.create("Canvas");
    canvas.set_tag("GlobleCanvas");
    canvas.add<game::GameUIController>();
    PlayerController& p = make_player();
    // With the reduction of 5, the first hit costs 29 of the 30 and the second costs the last 1,
    // so the run must end at zero and not only below it.
    p.Hp = 30.0f;
    p.GetHurt(34.0f);  // 1 left
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_TRUE(events.gameovers.empty());
    // Longer than the half second of protection, so the second hit meets a vulnerable player.
    run_seconds(0.6f);
    p.GetHurt(6.0f);  // exactly 0
    EXPECT_EQ(p.Hp, 0.0f);
    EXPECT_EQ(world.time_scale(), 0.0f);
    // The braces make a vector of one element with the value 0, so this also checks that the end
    // was reported exactly once.
    EXPECT_EQ(events.gameovers, std::vector<int>{0});
    EXPECT_FALSE(p.entity().destroyed());
}

TEST_F(PlayerTest, InvulnerableSwitchKeepsHitPointsButNotTheRest) {
    context.invulnerable = true;
    PlayerController& p = make_player();
    // The cost would be 995, far more than the 240 held, so an unchanged time scale shows that the
    // run was not ended.
    p.GetHurt(1000.0f);
    EXPECT_EQ(p.Hp, 240.0f);
    EXPECT_TRUE(untouchable(p));
    EXPECT_EQ(colour(p), (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(events.hurts, std::vector<float>{240.0f});
    EXPECT_EQ(world.time_scale(), 1.0f);
}

TEST_F(PlayerTest, RegenerationTicksEveryTwoAndAHalfSecondsUpToTheMaximum) {
    // Doubles the base regeneration of 5, so a tick restores 10.
    GlobalToolBox::hpUpSpeedBuff = 2.0f;
    PlayerController& p = make_player();
    engine::Image& hp_bar = bar("HP");
    p.HP_UI = hp_bar;
    // Half full is deliberately wrong for a player at 240 of 240: if the tick at 2.5 s wrote to
    // the bar, the value would change.
    hp_bar.set_fill_amount(0.5f);
    run_seconds(2.6f);
    EXPECT_EQ(hp_bar.fill_amount(), 0.5f) << "a full player leaves the bar alone";

    p.Hp = 200.0f;
    run_seconds(2.3f);  // 4.9 s: second tick not yet
    EXPECT_EQ(p.Hp, 200.0f);
    run_seconds(0.2f);
    EXPECT_EQ(p.Hp, 210.0f);
    EXPECT_FLOAT_EQ(hp_bar.fill_amount(), 210.0f / 240.0f);

    // The next tick, at 7.5 s, would give 249 without the cap.
    p.Hp = 239.0f;
    run_seconds(2.5f);
    EXPECT_EQ(p.Hp, 240.0f);
}

// Level 0 needs 3 and level 1 needs 6. A gem adds its worth and then raises at most one level: 20
// - 3 leaves 17, and the next gem makes 37 - 6 = 31. Meeting the need exactly is enough.
TEST_F(PlayerTest, GemsFillTheBarAndRaiseOneLevelAtATime) {
    struct Case {
        int five_exp;
        float exp_speed;
        int gems;
        int level;
        float exp_left;
    } cases[] = {
        {0, 1.0f, 2, 0, 2.0f},                           // level 0 needs 3
        {0, 1.0f, 3, 1, 0.0f},   {1, 1.0f, 1, 1, 2.0f},  // a five-fold gem is worth 5
        {0, 20.0f, 1, 1, 17.0f},                         // the surplus stays: one level per gem
        {0, 20.0f, 2, 2, 31.0f},                         // 37 - 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "five " << c.five_exp << " speed " << c.exp_speed << " gems " << c.gems);
        // These statics outlive the player, so each row sets both again; the recorded level-ups
        // carry over too and are cleared.
        GlobalToolBox::isFiveExp = c.five_exp;
        GlobalToolBox::expSpeed = c.exp_speed;
        events.levelups.clear();
        PlayerController& p = make_player();
        engine::Image& exp_bar = bar("Exp");
        p.Exp_UI = exp_bar;
        for (int i = 0; i < c.gems; ++i) p.GetExp();
        EXPECT_EQ(p.playerLevel, c.level);
        EXPECT_FLOAT_EQ(p.expNum, c.exp_left);
        EXPECT_EQ(static_cast<int>(events.levelups.size()), c.level);
        world.destroy(p.entity());
        step();
    }
}

// On a level-up the bar divides the carried experience by the need just met, not by the next one:
// 1 left at level 2 shows as 1/6 although 9 are now needed. The third gem gains no level, so it
// shows against the current 9.
TEST_F(PlayerTest, ExperienceBarShowsTheShareOfTheLevelJustCompleted) {
    GlobalToolBox::isFiveExp = 1;
    PlayerController& p = make_player();
    engine::Image& exp_bar = bar("Exp");
    p.Exp_UI = exp_bar;
    p.GetExp();  // 5 of 3: level 1, 2 carried, shown against 3
    EXPECT_FLOAT_EQ(exp_bar.fill_amount(), 2.0f / 3.0f);
    p.GetExp();  // 7 of 6
    EXPECT_EQ(p.playerLevel, 2);
    EXPECT_FLOAT_EQ(exp_bar.fill_amount(), 1.0f / 6.0f);
    p.GetExp();  // 6 of 9
    EXPECT_FLOAT_EQ(exp_bar.fill_amount(), 6.0f / 9.0f);
}

TEST_F(PlayerTest, GlobalSuctionHealsHalfTheMaximumOnEachLevel) {
    PlayerController& p = make_player();
    engine::Image& hp_bar = bar("HP");
    p.HP_UI = hp_bar;
    // Each level then heals 120, half of 240: 50 becomes 170, and the next level would reach 290
    // without the cap. Three gems of 1 complete level 0 and six more complete level 1.
    p.isGlobalSuctionOn = true;
    p.Hp = 50.0f;
    for (int i = 0; i < 3; ++i) p.GetExp();
    EXPECT_EQ(p.playerLevel, 1);
    EXPECT_EQ(p.Hp, 170.0f);
    EXPECT_FLOAT_EQ(hp_bar.fill_amount(), 170.0f / 240.0f);
    for (int i = 0; i < 6; ++i) p.GetExp();
    EXPECT_EQ(p.Hp, 240.0f) << "capped at the maximum";
}

TEST_F(PlayerTest, LevelsPastTheTableKeepNeedingExperience) {
    GlobalToolBox::expSpeed = 100000.0f;
    PlayerController& p = make_player();
    // An index equal to the table size is already outside the table, so the need for this level
    // cannot come from a plain lookup. The large gem exceeds whatever is needed and must leave a
    // surplus.
    p.playerLevel = GlobalToolBox::kExpTableSize;  // past the last entry
    p.GetExp();
    EXPECT_EQ(p.playerLevel, GlobalToolBox::kExpTableSize + 1);
    EXPECT_GT(p.expNum, 0.0f);
}

}  // namespace
