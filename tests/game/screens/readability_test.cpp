// The readability panel: reached from the settings panel and closed as the other panels close,
// its choices saved at once and restored at the next launch, and each applied: the text size
// to the World's text scale, the flash limiter to the enemies' white, the player's red and
// the shake.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/game_harness.h"
#include "engine/headless/headless_services.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/enemies/enemy_controller_base.h"
#include "game/enemies/enemy_motion.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"

namespace {

namespace keys = game::keys;

// Works the readability panel in a test harness and plays short battles with its choices saved, to
// check that each is stored, comes back and changes what is drawn. A panel counts as shown when
// World::find() returns an entity for its name. Panel tests go through open_panel(), which loads
// the main scene and presses its way in. Battle tests write the preferences and the static night
// and mode before loading the first scene, then take the first card whenever an offer opens, so
// the run keeps going. FlashGate is tested alone, with places and times given by hand.
bool shown(test::GameHarness& g, const char* name) {
    return g.world().find(name) != nullptr;
}

// The name must belong to an entity with a Toggle, as the result is dereferenced unchecked.
engine::Toggle& toggle(test::GameHarness& g, const char* name) {
    return *g.find(name).get<engine::Toggle>();
}

// ASSERT_ macros need a void function, and a failure leaves only this helper, not the test that
// called it.
void open_panel(test::GameHarness& g) {
    g.load(game::kMainScene);
    ASSERT_TRUE(g.press("SettingButton"));
    ASSERT_TRUE(g.press("ReadabilityButton"));
    ASSERT_TRUE(shown(g, "ReadabilityPanel"));
    EXPECT_TRUE(shown(g, "SettingPanel")) << "the settings stay open beneath";
}

TEST(ReadabilityPanel, OpensFromTheSettingsAndClosesByBackTheKeyOrATouchOutside) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*close)(test::GameHarness&);
    };
    const Case cases[] = {
        {"back button",
         [](test::GameHarness& g) { ASSERT_TRUE(g.press("ReadabilityBackButton")); }},
        {"back key",
         [](test::GameHarness& g) {
             g.world().input().press_back();
             g.frame();
         }},
        {"touch outside",
         [](test::GameHarness& g) {
             engine::PointerEvent outside;
             // This point lies outside the card, while (540, 960) below lies on it. Only the place
             // is set; the event's other fields keep their defaults.
             outside.canvas = engine::Vec2{540, 60};
             g.world().input().push_pointer(outside);
             g.frame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GameHarness g;
        open_panel(g);
        EXPECT_EQ(g.label("ReadabilityTitle"), "可读性");
        // A touch on the card keeps it.
        engine::PointerEvent inside;
        inside.canvas = engine::Vec2{540, 960};
        g.world().input().push_pointer(inside);
        g.frame();
        // Stops here if the touch on the card closed the panel, since the closing step would then
        // have nothing to close.
        ASSERT_TRUE(shown(g, "ReadabilityPanel"));
        c.close(g);
        EXPECT_FALSE(shown(g, "ReadabilityPanel"));
        // Each way closes one layer only: the settings beneath must not react to the same press or
        // touch.
        EXPECT_TRUE(shown(g, "SettingPanel"));
    }
}

float text_scale(test::GameHarness& g) {
    return g.world().system<engine::UiSystem>()->text_scale();
}

TEST(ReadabilityPanel, EachChoiceIsSavedAtOnceAndRestoredAtTheNextLaunch) {
    test::GameHarness g;
    open_panel(g);
    EXPECT_TRUE(toggle(g, "textSize100Toggle").is_on()) << "100 % by default";
    EXPECT_FALSE(toggle(g, "colourSafeToggle").is_on());
    EXPECT_FALSE(toggle(g, "flashLimitToggle").is_on());
    const engine::PreferenceMap before = g.services.preferences.map();

    ASSERT_TRUE(toggle(g, "textSize150Toggle").click());
    EXPECT_EQ(g.services.preferences.get_int(keys::kTextSize), 150);
    EXPECT_FLOAT_EQ(text_scale(g), 1.5f) << "at once";
    EXPECT_FALSE(toggle(g, "textSize100Toggle").is_on());
    // Pressing the chosen size again keeps it chosen.
    ASSERT_TRUE(toggle(g, "textSize150Toggle").click());
    // The sizes act as one choice, so a second press must not switch the chosen one off and leave
    // none.
    EXPECT_TRUE(toggle(g, "textSize150Toggle").is_on());
    EXPECT_EQ(g.services.preferences.get_int(keys::kTextSize), 150);
    ASSERT_TRUE(toggle(g, "colourSafeToggle").click());
    ASSERT_TRUE(toggle(g, "flashLimitToggle").click());
    EXPECT_EQ(g.services.preferences.get_int(keys::kIsColourSafe), 1);
    EXPECT_EQ(g.services.preferences.get_int(keys::kIsFlashLimit), 1);
    for (std::string_view key : {keys::kIsHitDisplay, keys::kIsSoundEffect, keys::kIsSparklingWhite,
                                 keys::kIsFiveExp, keys::kIsScreenShake}) {
        SCOPED_TRACE(std::string(key));
        EXPECT_EQ(g.services.preferences.has(key), before.has(key));
        EXPECT_EQ(g.services.preferences.get_int(key), before.get_int(key));
    }

    struct Launch {
        int size, safe, limit;
        float scale;
        const char* chosen;
    };
    // A saved 125 gives a scale of 1.25, while 130 and 0 both fall back to 1.0 with the 100 toggle
    // on.
    const Launch launches[] = {{150, 1, 1, 1.5f, "textSize150Toggle"},
                               {125, 0, 1, 1.25f, "textSize125Toggle"},
                               {130, 1, 0, 1.0f, "textSize100Toggle"},  // not a size: 100
                               {0, 0, 0, 1.0f, "textSize100Toggle"}};
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.size);
        test::GameHarness next;
        next.services.preferences.set_int(keys::kTextSize, l.size);
        next.services.preferences.set_int(keys::kIsColourSafe, l.safe);
        next.services.preferences.set_int(keys::kIsFlashLimit, l.limit);
        {
            // The stack reads the size as it is made, as a launch does: before any screen.
            engine::HeadlessServices services;
            services.preferences.set_int(keys::kTextSize, l.size);
            // The harness above made its stack before its preferences were written, so reading the
            // size at construction needs this separate stack, whose services hold the value first.
            game::GameStack stack(services.services(), nullptr, 1);
            EXPECT_FLOAT_EQ(stack.ui().text_scale(), l.scale);
        }
        // Applied by hand for the same reason: this World was made before the size was saved.
        game::apply_saved_text_size(next.world());
        EXPECT_FLOAT_EQ(text_scale(next), l.scale);
        open_panel(next);
        EXPECT_TRUE(toggle(next, l.chosen).is_on());
        // All three are counted, because the chosen toggle being on does not show that the others
        // are off.
        int on = 0;
        for (const char* t : {"textSize100Toggle", "textSize125Toggle", "textSize150Toggle"}) {
            on += toggle(next, t).is_on() ? 1 : 0;
        }
        EXPECT_EQ(on, 1);
        EXPECT_EQ(toggle(next, "colourSafeToggle").is_on(), l.safe == 1);
        EXPECT_EQ(toggle(next, "flashLimitToggle").is_on(), l.limit == 1);
    }
}

TEST(FlashGate, AdmitsOneStartPerReachAndGap) {
    // One gate serves all the cases in order, so each answer depends on what was admitted before
    // it.
    game::FlashGate gate;
    const engine::Vec2 here{0, 0};
    ASSERT_TRUE(gate.admit(here, 10.0));
    struct Case {
        const char* name;
        engine::Vec2 at;
        double time;
        bool admitted;
    };
    // The flash at 10.0 blocks its surroundings: 1.9 away is refused and 2.1 away is admitted, so
    // the reach lies between. The refusals at 10.2 and 10.3 do not restart the gap, or the fourth
    // case would fail. In the last case the time runs backwards, and an old flash from a later
    // time must not block it.
    const Case cases[] = {
        {"same place, inside the gap", here, 10.2, false},
        {"near, inside the gap", {1.9f, 0}, 10.3, false},
        {"beyond the reach", {2.1f, 0}, 10.3, true},
        {"same place, once the gap has passed", here, 10.0 + game::FlashGate::kGap + 1e-6, true},
        {"the clock started again", here, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gate.admit(c.at, c.time), c.admitted);
    }
}

// A night-14 battle a few seconds in, its enemies hit every frame for a second: how often the
// first one's silhouette turned white, and whether the player reddened and the view shook.
struct Struck {
    // Counts changes from not white to white between frames, so a silhouette that stays white for
    // several frames counts once.
    int rises = 0;
    bool reddened = false, shook = false;
};

Struck strike(bool limited) {
    test::GameHarness g{7};
    g.services.preferences.set_int("NightLevel", 14);
    g.services.preferences.set_int(keys::kIsFlashLimit, limited ? 1 : 0);
    game::GlobalToolBox::whichNight = 0;
    game::GlobalToolBox::gameMode = 0;
    // The player takes 60 hits in the loop below, and the run must not end under them.
    g.stack.context().invulnerable = true;
    g.load(game::kFirstScene);
    auto offer = [&g] {
        return g.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    };
    // Six seconds at 60 frames a second, so that enemies have spawned. Open offers are answered on
    // the way, since the game is paused while one waits.
    for (int i = 0; i < 6 * 60; ++i) {
        if (offer()->is_open()) offer()->skillButton[0]->click();
        g.frame();
    }
    Struck s;
    engine::Entity* first = nullptr;
    // The loop does not stop at a match, so it ends with the last child that has an
    // EnemyControllerBase.
    for (engine::Entity* e : g.world().find("Enemys")->children()) {
        if (e->get<game::EnemyControllerBase>()) first = e;
    }
    // EXPECT_ and a return are used because ASSERT_ cannot stand in a function that returns a
    // value.
    EXPECT_NE(first, nullptr);
    if (!first) return s;
    // The reference tests false once the enemy is gone, which ends the loop below.
    const engine::EntityRef target(*first);
    auto* art = first->get<engine::SpriteRenderer>();
    engine::Camera& camera = *engine::Camera::main(g.world());
    // Starts from the present state, so an enemy that is already white does not count as a rise.
    bool white = art->white();
    for (int i = 0; i < 60 && target; ++i) {
        // The damage is tiny so that the enemy can take a hit in each of the 60 frames.
        target->get<game::EnemyControllerBase>()->GetHurt(0.001f);
        game::PlayerController::palyer->GetHurt(1.0f);
        g.frame();
        // Not white, white, white, not white, white over five frames gives two rises.
        if (art->white() && !white) ++s.rises;
        white = art->white();
        const engine::Color c =
            game::PlayerController::palyer->entity().get<engine::SpriteRenderer>()->color();
        // Both flags latch, so one frame of pure red or one shifted view in the whole second is
        // enough to set them.
        s.reddened |= c.r == 1.0f && c.g == 0.0f && c.b == 0.0f;
        s.shook |= camera.view_offset() != engine::Vec2{};
    }
    return s;
}

TEST(FlashLimiter, CapsTheWhiteAndStillsTheRedAndTheShake) {
    const Struck off = strike(false);
    // More than three rises without the limiter show that the cap of three below really holds
    // something back.
    EXPECT_GT(off.rises, 3);
    EXPECT_TRUE(off.reddened);
    EXPECT_TRUE(off.shook);
    const Struck on = strike(true);
    EXPECT_GE(on.rises, 1) << "a hit still shows";
    EXPECT_LE(on.rises, 3);
    EXPECT_FALSE(on.reddened);
    EXPECT_FALSE(on.shook);
}

// A battle's enemies, and a bullet and a gem made from their templates, as drawn: the safe
// palette's twins when it is on, the plain sprites when it is off, whatever came before.
TEST(SafePalette, IsWhatABattleDrawsWhenOn) {
    // The safe palette runs first, so the second pass also shows that nothing of it lingers into a
    // plain battle.
    for (const int safe : {1, 0}) {
        SCOPED_TRACE(safe);
        test::GameHarness g{7};
        g.services.preferences.set_int(keys::kIsColourSafe, safe);
        g.services.preferences.set_int("NightLevel", 14);
        game::GlobalToolBox::whichNight = 0;
        game::GlobalToolBox::gameMode = 0;
        g.load(game::kFirstScene);
        auto* offer = g.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
        for (int i = 0; i < 3 * 60; ++i) {
            if (offer->is_open()) offer->skillButton[0]->click();
            g.frame();
        }
        std::vector<std::string> drawn;
        for (const engine::Entity* e : g.world().find("Enemys")->children()) {
            drawn.push_back(e->get<engine::SpriteRenderer>()->sprite());
        }
        ASSERT_FALSE(drawn.empty());
        // These two need not have appeared within three seconds, so they are made straight from
        // their templates.
        for (const char* name : {"EyeBullet", "ExpItem"}) {
            const engine::TemplateRef t = g.world().find_template(name);
            ASSERT_TRUE(t) << name;
            drawn.push_back(g.world()
                                .instantiate(t, engine::Vec3{}, 0.0f)
                                .get<engine::SpriteRenderer>()
                                ->sprite());
        }
        for (const std::string& sprite : drawn) {
            // Comparing with safe == 1 checks both ways: each name must end in the suffix when the
            // palette is on, and none may when it is off.
            EXPECT_EQ(sprite.ends_with(game::kSafePalette), safe == 1) << sprite;
        }
    }
}

}  // namespace
