// The battle's moments on the real night screen: the death beat and the two end looks, the
// kill bursts, the level-up flourish and the hurt shake with its switch.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/readability.h"
#include "engine/platform/preference_map.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/core/saved_keys.h"
#include "game/core/screen_names.h"
#include "game/enemies/camera_controller.h"
#include "game/enemies/damage_numbers.h"
#include "game/enemies/enemy_contorller.h"
#include "game/enemies/kill_burst.h"
#include "game/frontend/game_ui_controller.h"
#include "game/frontend/level_up_flourish.h"
#include "game/screens/battle_fixture.h"

namespace {

using engine::Vec2;
using game::CameraController;
using game::GameUIController;
using game::KillBurst;
using game::LevelUpFlourish;
namespace keys = game::keys;

// Plays battles one frame at a time, provokes a hurt, a kill, a level or the end of a run, and
// compares the screen and the game clock before and after. Tests with several cases put a new
// harness in h for each, set its switches or saved preferences, and only then call open(), so the
// screen starts with them. The accessors look their object up at each call and so follow h when it
// is replaced; a kept pointer would not. Waits are counted in frames, because the game clock
// stands still while the end and level-up effects play.
constexpr double kFrame = 1.0 / 60.0;

class MomentsTest : public test::BattleTest {
protected:
    // These accessors dereference what they find without a check, so a battle screen must be open
    // before they are called.
    GameUIController& ui() { return *GameUIController::gameUIController; }
    KillBurst& bursts() { return *KillBurst::of(world()); }
    engine::Camera& camera() { return *engine::Camera::main(world()); }
    // Runs whole frames until the wanted time is covered, rounding up. The 1e-9 keeps summed
    // rounding from adding one more: frames(3 * kFrame) steps at t = 0, 1/60 and 2/60, then stops.
    void frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) h->frame();
    }
    // The next gem brings the next level, as a real one does.
    void gain_level() {
        // A thousandth short of the level's threshold, so the single GetExp() below is enough to
        // cross it.
        player().expNum =
            static_cast<float>(game::GlobalToolBox::ExpOfLevelAt(player().playerLevel)) - 1e-3f;
        player().GetExp();
    }
    std::vector<std::string> card_titles() {
        std::vector<std::string> titles;
        for (const auto& t : offer().titles) titles.push_back(t ? t->text() : "<none>");
        return titles;
    }
    // The panel's first child. Whether it is active tells if the cards show, which is_open()
    // cannot: the offer is already open during the flourish.
    engine::Entity& cards() { return *offer().levelUpPanel->children().front(); }
};

TEST_F(MomentsTest, ADeathWaitsItsBeatInRealTimeWhileTheGameStandsStillAndADawnDoesNot) {
    struct Case {
        const char* name;
        bool fall;
        double beat;  // real seconds before the panel shows
        const game::EndLook* look;
    };
    const Case cases[] = {
        {"death", true, GameUIController::kDeathBeatSeconds, &game::kDeathLook},
        {"daybreak", false, 0.0, &game::kDaybreakLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h = std::make_unique<test::GameHarness>();
        // Made after h is replaced, because the recorder keeps a reference to that world and
        // stamps each event with its game time.
        test::RunRecorder events(world());
        h->stack.context().set_events(&events);
        open();
        run_taking_left_cards(3.0);
        const double game_time = world().game_time();
        const int clock = game::GlobalToolBox::globalToolBox->time;
        // A fall has to stop the time and end the run from within GetHurt(); for the dawn the test
        // does both steps itself.
        if (c.fall) {
            player().GetHurt(1.0e6f);
        } else {
            // As the run clock does at daybreak.
            world().set_time_scale(0.0f);
            ui().GameOver();
        }
        // No frame has run since the end, so the event must have left within the call. The same
        // count after the wait shows that the panel does not send it again.
        EXPECT_EQ(events.count("gameover"), 1u) << "the run ends at once, beat or not";
        EXPECT_TRUE(game::GlobalToolBox::globalToolBox->runOver);
        engine::Entity& panel = *ui().LQPanel.get();
        engine::Entity& veil = *ui().deathVeil.get();
        if (c.beat > 0.0) {
            EXPECT_FALSE(panel.active());
            EXPECT_TRUE(veil.active());
            // A tap on the pause button meanwhile reaches the veil: continuing from the pause
            // panel would set the dead run's clock going again.
            engine::Entity& pause = h->find("PauseButton");
            const Vec2 at = pause.get<engine::UiRect>()->canvas_rect().centre;
            EXPECT_NE(h->stack.ui().hit_test(at), &pause);
            // Press and release take a frame each, and these two frames count towards the beat.
            for (auto kind : {engine::PointerEvent::Kind::Down, engine::PointerEvent::Kind::Up}) {
                world().input().push_pointer({kind, 0, at});
                h->frame();
            }
            EXPECT_FALSE(ui().pausePanel->active());
            // For a beat of n frames, the two tap frames and n - 5 here make n - 3, still inside
            // it; the four below make n + 1, just past it. The beat must be longer than five
            // frames for this to work.
            frames(c.beat - 5 * kFrame);
            EXPECT_FALSE(panel.active()) << "still in the beat";
            EXPECT_GT(veil.get<engine::Image>()->color().a, 0.5f) << "the veil has darkened";
            frames(4 * kFrame);
        }
        EXPECT_TRUE(panel.active());
        EXPECT_FALSE(veil.active());
        // Exact equality is meant: a stopped clock adds nothing, so there is no rounding to allow
        // for.
        EXPECT_EQ(world().game_time(), game_time) << "the game clock never moved";
        EXPECT_EQ(game::GlobalToolBox::globalToolBox->time, clock);
        EXPECT_EQ(world().time_scale(), 0.0f);
        EXPECT_EQ(ui().endBandText->text(), c.look->title);
        EXPECT_EQ(ui().endBandText->color(), c.look->ink);
        EXPECT_EQ(ui().endBand->color(), c.look->band);
        EXPECT_EQ(h->label("LQTitle"), "此夜已尽") << "the old title stays";
        EXPECT_EQ(events.count("gameover"), 1u);
        // The recorder dies at the end of this pass while h lives on until it is replaced or torn
        // down, so the context must drop the pointer first.
        h->stack.context().set_events(nullptr);
    }
}

TEST(EndLooks, DeathAndDaybreakDifferInTitleAndColourAndBothRead) {
    EXPECT_STRNE(game::kDeathLook.title, game::kDaybreakLook.title);
    // This compares the two bands with each other; the loop below compares each band with its own
    // ink, where 4.5 is the usual minimum for body text.
    EXPECT_GT(test::contrast(game::kDeathLook.band, game::kDaybreakLook.band), 3.0)
        << "told apart at a glance";
    for (const game::EndLook* look : {&game::kDeathLook, &game::kDaybreakLook}) {
        SCOPED_TRACE(look->title);
        EXPECT_GE(test::contrast(look->band, look->ink), 4.5);
    }
    // Red against gold: the fall is the warmer-red, darker one.
    EXPECT_LT(test::luminance(game::kDeathLook.band), test::luminance(game::kDaybreakLook.band));
    // Luminance alone would let a dark gold pass as the fall, so the hue is pinned too: a red of
    // 0.6 needs a green below 0.15.
    EXPECT_GT(game::kDeathLook.band.r, game::kDeathLook.band.g * 4.0f);
}

TEST_F(MomentsTest, KillBurstsComeFromAFixedPoolThatNeverGrows) {
    open();
    run_taking_left_cards(1.0);
    const std::size_t pool = bursts().pool_size();
    ASSERT_EQ(pool, KillBurst::kPoolSize);
    // pool_size() is the component's own count, while the children are the entities in the scene.
    // Keeping both catches a spark made outside the pool.
    const std::size_t sparks = bursts().entity().children().size();
    ASSERT_EQ(sparks, KillBurst::kPoolSize);
    quiet_waves();
    // A steady stream of kills, a few a step, for longer than a spark lives.
    std::size_t most_live = 0;
    // Three kills a frame for 300 frames make 900 kills in five seconds. The peak is tracked
    // because the live count rises and falls as sparks fade.
    for (int step = 0; step < 300; ++step) {
        for (int k = 0; k < 3; ++k) {
            place("Pig", Vec2{static_cast<float>(k), 4.0f})
                .get<game::EnemyContorller>()
                ->GetHurt(1.0e9f);
        }
        frames(kFrame);
        most_live = std::max(most_live, bursts().live());
        ASSERT_EQ(bursts().pool_size(), pool);
    }
    EXPECT_GT(most_live, 0u) << "the kills did burst";
    EXPECT_LE(most_live, KillBurst::kPoolSize);
    // No kill is added in these two seconds, so they must outlast the longest spark.
    frames(2.0);
    EXPECT_EQ(bursts().live(), 0u) << "every spark fades and parks";
    EXPECT_EQ(bursts().entity().children().size(), sparks) << "no spark made after the screen";

    // A mass kill in one step: capped at one full pool. Kill i falls at x = i; bursts past
    // the cap start nothing, so no spark stands beyond the last one the cap allows.
    for (int i = 0; i < 1000; ++i) bursts().Burst(Vec2{static_cast<float>(i), -40.0f});
    EXPECT_EQ(bursts().live(), KillBurst::kPoolSize);
    float furthest = 0.0f;
    // Every spark is live here, so no parked one is measured. With a cap of c, the last burst
    // starts at x = c - 1, one unit inside the bound.
    for (const engine::Entity* s : bursts().entity().children()) {
        furthest = std::max(furthest, s->position().x);
    }
    EXPECT_LT(furthest, static_cast<float>(KillBurst::kBurstsPerStep));
    EXPECT_EQ(bursts().pool_size(), pool);
    EXPECT_EQ(bursts().entity().children().size(), sparks);
}

TEST_F(MomentsTest, AWholeBattleKeepsThePoolAtItsSize) {
    open();
    run_taking_left_cards(40.0);
    // Without a kill the pool checks below would prove nothing.
    EXPECT_GT(game::GlobalToolBox::globalToolBox->stats.kills, 0);
    EXPECT_EQ(bursts().pool_size(), KillBurst::kPoolSize);
    EXPECT_LE(bursts().live(), KillBurst::kPoolSize);
}

TEST_F(MomentsTest, TheFlourishHoldsTheCardsBackInRealTimeAndChangesNoneOfThem) {
    // The same run twice, with the flourish and without it (the simulator's switch).
    struct Seen {
        std::vector<std::string> titles;
        double game_time = 0;
        bool shown_at_once = false;
    };
    // Each call replaces h, so the second destroys the first run's world. Seen therefore holds
    // copies and no pointers, and the run with the flourish comes last because the checks after it
    // go on with its live screen.
    auto play = [this](bool flourish) {
        h = std::make_unique<test::GameHarness>();
        h->stack.context().cardsAtOnce = !flourish;
        open();
        EXPECT_TRUE(offer().skillButton[1]->accepts_pointer() || !offer().is_open())
            << "the opening choice needs no flourish";
        run_taking_left_cards(2.0);
        EXPECT_NE(offer().levelUpPanel->get<LevelUpFlourish>(), nullptr);
        gain_level();
        // No frame has run since gain_level(), so these are the values at the very moment of the
        // level.
        Seen s;
        s.titles = card_titles();
        s.game_time = world().game_time();
        EXPECT_TRUE(offer().is_open());
        EXPECT_EQ(world().time_scale(), 0.0f) << "paused at the level, as before";
        s.shown_at_once = cards().active();
        return s;
    };

    const Seen plain = play(false);
    EXPECT_TRUE(plain.shown_at_once);

    const Seen with = play(true);
    EXPECT_FALSE(with.shown_at_once);
    auto* ring = h->find("LevelUpRing").get<engine::SpriteRenderer>();
    EXPECT_TRUE(ring->visible());
    EXPECT_FALSE(offer().skillButton[0]->click()) << "no card to take yet";
    // Stops two frames short of the end, and the three frames further down finish one frame past
    // it, so the cards must appear within that narrow window.
    frames(LevelUpFlourish::kSeconds - 2 * kFrame);
    EXPECT_FALSE(cards().active());
    EXPECT_GT(h->find("LevelUpRing").local_scale().x, 1.5f) << "the ring has swelled";
    frames(3 * kFrame);
    EXPECT_TRUE(cards().active());
    EXPECT_FALSE(ring->visible());
    // Read again from the screen: showing the cards must not draw new ones.
    EXPECT_EQ(card_titles(), with.titles);
    EXPECT_EQ(with.titles, plain.titles) << "the same cards, flourish or not";
    EXPECT_EQ(world().game_time(), with.game_time) << "no game time passed in the flourish";
    // Both runs take the same steps from harnesses made alike, so their clocks must agree exactly.
    EXPECT_EQ(with.game_time, plain.game_time);
    EXPECT_TRUE(offer().skillButton[0]->click());
}

TEST_F(MomentsTest, AHurtShakesOnlyTheDrawnViewAndTheSwitchStopsIt) {
    struct Case {
        const char* name;
        int saved;  // "IsScreenShake"; -1 absent
        bool shakes;
    };
    const Case cases[] = {{"absent: on", -1, true}, {"0: on", 0, true}, {"1: off", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h = std::make_unique<test::GameHarness>();
        // For -1 nothing is written, which differs from writing 0: it stands for a launch with no
        // saved choice.
        if (c.saved >= 0) h->services.preferences.set_int(keys::kIsScreenShake, c.saved);
        open();
        quiet_waves();
        run_taking_left_cards(0.5);
        const engine::Vec3 at = player().entity().position();
        const Vec2 screen_of_origin = camera().world_to_screen(engine::Vec3{});
        player().GetHurt(1.0f);
        float most = 0.0f;
        // The largest offset of ten frames is kept, since a single frame of a shake may fall near
        // zero.
        for (int i = 0; i < 10; ++i) {
            h->frame();
            const Vec2 o = camera().view_offset();
            most = std::max(most, std::hypot(o.x, o.y));
            // The camera itself stays on the player, and so does what the game computes.
            EXPECT_EQ(camera().entity().position().xy(), player().entity().position().xy());
            EXPECT_EQ(camera().world_to_screen(engine::Vec3{}), screen_of_origin);
        }
        EXPECT_EQ(player().entity().position(), at) << "the idle player never moved";
        if (c.shakes) {
            // The lower bound asks for a real movement. The upper one limits the length of the
            // offset and not each axis, hence the hypot above.
            EXPECT_GT(most, 0.02f);
            EXPECT_LE(most, CameraController::kShakeReach);
        } else {
            EXPECT_EQ(most, 0.0f);
        }
        // Ten frames have already run since the hurt, so a full kShakeSeconds more ends past the
        // shake, and the offset must then be exactly zero.
        frames(CameraController::kShakeSeconds);
        EXPECT_EQ(camera().view_offset(), Vec2{}) << "it settles";
    }
}

// The frame bench's switch takes every moment out of the same battle, so what it measures
// with the switch on is the battle alone.
TEST_F(MomentsTest, TheEffectsSwitchTakesEveryMomentOut) {
    h->stack.context().effectsOff = true;
    open();
    quiet_waves();
    run_taking_left_cards(0.5);
    auto& numbers = game::DamageNumbers::on(h->find("HitTextCanvas"));
    for (int k = 0; k < 3; ++k) {
        place("Pig", Vec2{static_cast<float>(k), 4.0f})
            .get<game::EnemyContorller>()
            ->GetHurt(1.0e9f);
    }
    player().GetHurt(1.0f);
    float most = 0.0f;
    // Looked at after each frame, since a burst or a number that came and went within the ten
    // frames would escape a check at the end.
    for (int i = 0; i < 10; ++i) {
        h->frame();
        const Vec2 o = camera().view_offset();
        most = std::max(most, std::hypot(o.x, o.y));
        EXPECT_EQ(bursts().live(), 0u) << "no kill burst";
        EXPECT_EQ(numbers.alive(), 0u) << "no damage number";
    }
    EXPECT_EQ(most, 0.0f) << "no shake";
    EXPECT_GT(game::GlobalToolBox::globalToolBox->stats.kills, 0) << "the kills did happen";
    // No frame follows this blow, so the end panel has to be up by the time GetHurt() returns.
    player().GetHurt(1.0e6f);
    EXPECT_TRUE(ui().LQPanel->active()) << "no death beat";
}

TEST(ScreenShakeSwitch, IsSavedAtOnceAndRestoredOnTheNextLaunch) {
    test::GameHarness game;
    game.load(game::kMainScene);
    ASSERT_TRUE(game.press("SettingButton"));
    EXPECT_EQ(game.label("screenShakeToggleLabel"), "屏幕震动");
    auto* shake = game.find("screenShakeToggle").get<engine::Toggle>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->is_on()) << "on by default";
    ASSERT_TRUE(shake->click());
    // The key stores the opposite of the toggle: shake on is 0 or absent, shake off is 1.
    EXPECT_EQ(game.services.preferences.get_int(keys::kIsScreenShake), 1);

    // A second harness plays the next launch with the value written by hand, so restoring is
    // tested apart from saving.
    test::GameHarness next;
    next.services.preferences.set_int(keys::kIsScreenShake, 1);
    next.load(game::kMainScene);
    ASSERT_TRUE(next.press("SettingButton"));
    EXPECT_FALSE(next.find("screenShakeToggle").get<engine::Toggle>()->is_on());
    // gameMode is static and outlives a harness, so it is set before the battle loads and does not
    // depend on an earlier test.
    game::GlobalToolBox::gameMode = 0;
    next.load(game::kFirstScene);
    EXPECT_FALSE(next.find("Main Camera").get<CameraController>()->shakeOn);
    ASSERT_TRUE(next.find("Main Camera").get<CameraController>());
    // Back on: stored as 0, the other switches' keys untouched.
    next.load(game::kMainScene);
    ASSERT_TRUE(next.press("SettingButton"));
    // A copy, so the click below cannot change what it is compared with.
    const engine::PreferenceMap before = next.services.preferences.map();
    ASSERT_TRUE(next.find("screenShakeToggle").get<engine::Toggle>()->click());
    EXPECT_EQ(next.services.preferences.get_int(keys::kIsScreenShake), 0);
    for (std::string_view key :
         {keys::kIsHitDisplay, keys::kIsSoundEffect, keys::kIsSparklingWhite, keys::kIsFiveExp}) {
        SCOPED_TRACE(std::string(key));
        // has() is compared as well, because a key that was absent and got written with the value
        // get_int() gives for an absent one would differ only here.
        EXPECT_EQ(next.services.preferences.has(key), before.has(key));
        EXPECT_EQ(next.services.preferences.get_int(key), before.get_int(key));
    }
}

}  // namespace
