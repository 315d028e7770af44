// The night battle as a whole: what the screen holds and how its parts play together.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/core/run_statics.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/enemies/enemy_controller_base.h"
#include "game/frontend/game_ui_controller.h"
#include "game/meta/talent_controller.h"
#include "game/screens/battle_fixture.h"
#include "game/waves/boss_enemy_home.h"

namespace {

using engine::Vec2;
using game::GameUIController;
using game::GlobalToolBox;

class FirstSceneTest : public test::BattleTest {};

TEST_F(FirstSceneTest, HoldsEveryEntityTheBattleNames) {
    open();
    struct Case {
        const char* name;
        const char* tag;
    };
    const Case cases[] = {
        {"GlobalToolBox", ""},
        {"Player", "Player"},
        {"EnemyHome", ""},
        {"Enemys", ""},
        {"Main Camera", "MainCamera"},
        {"Walls", ""},
        {"topwall", "topwall"},
        {"bottomwall", "bottomwall"},
        {"leftwall", "leftwall"},
        {"rightwall", "rightwall"},
        {"Canvas", "GlobleCanvas"},
        {"HitTextCanvas", "MainCanvas"},
        {"LevelUpPanel", "LevelUpPanel"},
        {"TimeText", ""},
        {"LevelText", ""},
        {"HP_UI", ""},
        {"Exp_UI", ""},
        {"PauseButton", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Entity* e = world().find(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->tag(), c.tag);
    }
    // The references the layout supplies point at the entities above.
    ASSERT_NE(GlobalToolBox::globalToolBox, nullptr);
    ASSERT_EQ(GlobalToolBox::globalToolBox->enemysTransform.size(), 1u);
    EXPECT_EQ(GlobalToolBox::globalToolBox->enemysTransform[0].get(), world().find("Enemys"));
    EXPECT_EQ(&GlobalToolBox::globalToolBox->TimeText->entity(), world().find("TimeText"));
    EXPECT_EQ(&player().HP_UI->entity(), world().find("HP_UI"));
    EXPECT_EQ(&player().Exp_UI->entity(), world().find("Exp_UI"));
    GameUIController* ui = GameUIController::gameUIController;
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->pausePanel && ui->LQPanel && ui->LQText && ui->doubleButton);
    EXPECT_FALSE(ui->pausePanel->active());
    EXPECT_FALSE(ui->LQPanel->active());
}

// A battle names ahead the art it may show, so a window rasterises it with the battle and
// not in the frame that first shows it (a level-up panel's is 8 MiB). Every sprite and image
// shown while two minutes of night 14 play (offers, cards and their icons, enemies) must have
// been named; weapons' blades are left out (drawn first as a weapon is taken, a few KiB each).
TEST_F(FirstSceneTest, EveryArtTheBattleShowsWasNamedAhead) {
    h->stack.context().invulnerable = true;
    open(14);
    const auto* registry = world().system<engine::RenderRegistry>();
    ASSERT_NE(registry, nullptr);
    // What shows, but weapons' blades; what the first draw shows is made by it anyway.
    auto shown = [&] {
        std::set<std::string> out;
        for (const engine::Renderer* r : world().system<engine::RenderRegistry>()->draw_list()) {
            const auto* sr = dynamic_cast<const engine::SpriteRenderer*>(r);
            if (sr && !sr->sprite().starts_with("weapon_")) out.insert(sr->sprite());
        }
        auto look = [&](auto& self, const engine::Entity& e) -> void {
            if (!e.active()) return;
            if (const auto* image = e.get<engine::Image>(); image && !image->sprite().empty())
                out.insert(image->sprite());
            for (const engine::Entity* child : e.children()) self(self, *child);
        };
        look(look, h->find("Canvas"));
        return out;
    };
    const std::set<std::string> first = shown();
    std::set<std::string> later;
    for (int k = 0; k < 600; ++k) {
        play(0.2);
        for (const std::string& sprite : shown()) {
            if (!first.count(sprite)) later.insert(sprite);
        }
    }
    EXPECT_GT(world().game_time(), 100.0);
    // The offer's panel, its cards' icons and the night's later enemy kinds at least.
    EXPECT_GE(later.size(), 5u) << ::testing::PrintToString(later);
    std::set<std::string> missing;
    for (const std::string& sprite : later) {
        const auto& list = registry->expected_sprites();
        if (std::none_of(list.begin(), list.end(), [&](const auto& x) { return x.sprite == sprite; }))
            missing.insert(sprite);
    }
    EXPECT_TRUE(missing.empty()) << "not named: " << ::testing::PrintToString(missing);
}

TEST_F(FirstSceneTest, FirstPigArrivesAfterOneSecondInsideTheContainerAndOutOfView) {
    open();
    h->run(0.95);
    EXPECT_EQ(recorder.count("spawn"), 0u);
    h->run(0.1);
    ASSERT_EQ(recorder.count("spawn", "Pig"), 1u);
    engine::Entity& container = h->find("Enemys");
    ASSERT_EQ(container.children().size(), 1u);
    engine::Entity& pig = *container.children()[0];
    EXPECT_EQ(pig.tag(), "enemy");
    EXPECT_EQ(pig.name(), "Pig");
    // Night 0 leaves the authored base values as they are.
    const Authored base = authored("Pig");
    EXPECT_GT(base.hp, 0.0f);
    EXPECT_FLOAT_EQ(recorder.of("spawn")[0].a, base.hp);
    EXPECT_FLOAT_EQ(recorder.of("spawn")[0].b, base.speed);
    const Vec2 at = recorder.of("spawn")[0].at;
    EXPECT_TRUE(std::fabs(at.x) >= 11.0f || std::fabs(at.y) >= 5.0f) << at.x << ", " << at.y;
}

TEST_F(FirstSceneTest, ATouchingEnemyHurtsEveryHalfSecond) {
    open();
    quiet_waves();
    place("Pig", Vec2{0, 0});
    h->run(2.05);
    auto hurts = recorder.of("hurt");
    ASSERT_EQ(hurts.size(), 5u);  // at 0, 0.5, 1, 1.5 and 2 s
    const float hit = authored("Pig").hit;
    ASSERT_GT(hit, 5.0f);
    float hp = 240.0f;
    for (std::size_t i = 0; i < hurts.size(); ++i) {
        SCOPED_TRACE(i);
        // The pig's hit less the player's reduction of 5.
        hp -= hit - 5.0f;
        EXPECT_FLOAT_EQ(hurts[i].a, hit);
        EXPECT_FLOAT_EQ(hurts[i].b, hp);
        if (i > 0) {
            EXPECT_NEAR(hurts[i].t - hurts[i - 1].t, 0.5, 0.021);
        }
    }
}

struct GemCase {
    int five_fold;
    std::size_t gems;
};

class GemTest : public test::BattleTest, public ::testing::WithParamInterface<GemCase> {};

TEST_P(GemTest, FiveKillsGiveOneGemPerKillOrOneFiveFoldGem) {
    h->services.preferences.set_int("IsFiveExp", GetParam().five_fold);
    open();
    quiet_waves();
    for (int i = 0; i < 5; ++i) {
        engine::Entity& e = place("Pig", Vec2{1.0f, 0.2f * static_cast<float>(i)});
        e.get<game::EnemyControllerBase>()->GetHurt(1000.0f);
    }
    run_taking_left_cards(2.0);  // the level-up offer pauses the pickup until a card is taken
    EXPECT_EQ(recorder.count("kill", "Pig"), 5u);
    EXPECT_EQ(recorder.count("gem"), GetParam().gems);
    // Either way five gems' worth: level 1 (3 needed) with 2 carried over.
    EXPECT_EQ(player().playerLevel, 1);
    EXPECT_FLOAT_EQ(player().expNum, 2.0f);
    // Five-fold gems pay the kill counter out; ordinary ones leave it counting.
    EXPECT_EQ(GlobalToolBox::numOfKillInRound, GetParam().five_fold ? 0 : 5);
}

INSTANTIATE_TEST_SUITE_P(Settings, GemTest, ::testing::Values(GemCase{0, 5}, GemCase{1, 1}));

struct DaybreakCase {
    int which_night;
    int saved;
    int night_played;
    int saved_after;
};

class DaybreakTest : public test::BattleTest, public ::testing::WithParamInterface<DaybreakCase> {};

TEST_P(DaybreakTest, SavesTheNightOnlyForANextNightRun) {
    const DaybreakCase c = GetParam();
    GlobalToolBox::whichNight = c.which_night;
    open(c.saved);
    quiet_waves();
    EXPECT_EQ(GlobalToolBox::globalToolBox->nightLevel, c.night_played);
    fast_forward(479.4);
    EXPECT_EQ(h->label("TimeText"), "0:1");
    EXPECT_EQ(h->services.preferences.get_int("NightLevel"), c.saved);
    h->run(1.0);
    EXPECT_EQ(h->label("TimeText"), "天亮了！");
    EXPECT_EQ(world().time_scale(), 0.0f);
    EXPECT_TRUE(GameUIController::gameUIController->LQPanel->active());
    EXPECT_EQ(h->services.preferences.get_int("NightLevel"), c.saved_after);
}

INSTANTIATE_TEST_SUITE_P(Runs, DaybreakTest,
                         ::testing::Values(DaybreakCase{0, 0, 0, 1}, DaybreakCase{0, 2, 2, 3},
                                           DaybreakCase{-1, 4, 3, 4}));

// While a level-up offer stands open it takes every press outside its cards, the pause
// button's included, and Esc does nothing: pausing and continuing would set the clock
// running under the open offer.
TEST_F(FirstSceneTest, AnOpenOfferTakesThePressesMeantForThePauseButton) {
    open();
    quiet_waves();
    h->run(3.0);
    offer().LevelUp();  // a level gained: the cards are on show, the game paused
    ASSERT_TRUE(offer().is_open());
    engine::Entity& pause_button = h->find("PauseButton");
    const Vec2 at = pause_button.get<engine::UiRect>()->canvas_rect().centre;
    EXPECT_NE(h->stack.ui().hit_test(at), &pause_button);

    auto tap = [&](Vec2 p) {
        for (auto kind : {engine::PointerEvent::Kind::Down, engine::PointerEvent::Kind::Up}) {
            world().input().push_pointer({kind, 0, p});
            h->frame();
        }
    };
    tap(at);
    world().input().press_back();
    h->frame();
    EXPECT_FALSE(GameUIController::gameUIController->pausePanel->active());
    EXPECT_TRUE(offer().is_open());
    const std::string clock = h->label("TimeText");
    h->run(3.0);
    EXPECT_EQ(h->label("TimeText"), clock) << "the clock stands while the offer is open";
    EXPECT_EQ(world().time_scale(), 0.0f);
}

// A slain enemy leaves play whole at once: its contact shape does not hurt the player during
// the short delay before its gem appears.
TEST_F(FirstSceneTest, ADyingEnemyHurtsNobody) {
    open();
    quiet_waves();
    engine::Entity& pig = place("Pig", Vec2{0, 0});  // on the player
    pig.get<game::EnemyControllerBase>()->GetHurt(1e9f);
    for (const engine::Entity* part : pig.children())
        EXPECT_EQ(part->layer(), game::layers::kOutOfPlay) << part->name();
    h->run(0.5);
    EXPECT_EQ(recorder.count("hurt"), 0u);
    EXPECT_EQ(recorder.count("kill", "Pig"), 1u);
}

TEST_F(FirstSceneTest, DeathPausesTheGameAndOpensTheRewardPanel) {
    open();
    quiet_waves();
    h->run(10.0);
    ASSERT_EQ(h->label("TimeText"), "7:50");
    // Less than one hit of a pig, after the player's reduction of 5.
    player().Hp = (authored("Pig").hit - 5.0f) * 0.5f;
    place("Pig", Vec2{0, 0});
    h->run(0.1);
    EXPECT_LE(player().Hp, 0.0f);
    EXPECT_EQ(world().time_scale(), 0.0f);
    wait_out_death_beat();
    GameUIController& ui = *GameUIController::gameUIController;
    EXPECT_TRUE(ui.LQPanel->active());
    EXPECT_FALSE(ui.pausePanel->active());
    // 470 s left of night 0: (470 / -480 + 1) x 100 x 1.5 = 3.125.
    EXPECT_EQ(h->label("LQText"), "获得灵气：3");
    ASSERT_EQ(recorder.count("gameover"), 1u);
    EXPECT_FLOAT_EQ(recorder.of("gameover")[0].b, 3.0f);
    // Nothing runs on: the clock stays where the player fell.
    h->run(3.0);
    EXPECT_EQ(h->label("TimeText"), "7:50");
    EXPECT_EQ(recorder.count("hurt"), 1u);
}

TEST_F(FirstSceneTest, PauseButtonAndBackKeyOpenAndCloseThePausePanel) {
    open();
    GameUIController& ui = *GameUIController::gameUIController;
    struct Way {
        const char* name;
        bool back_key;
    };
    for (Way way : {Way{"button", false}, Way{"back key", true}}) {
        SCOPED_TRACE(way.name);
        if (way.back_key) {
            world().input().press_back();
        } else {
            ASSERT_TRUE(h->press("PauseButton"));
        }
        h->frame();
        EXPECT_TRUE(ui.pausePanel->active());
        EXPECT_EQ(world().time_scale(), 0.0f);
        if (way.back_key) {
            world().input().press_back();
        } else {
            ASSERT_TRUE(h->press("ContinueButton"));
        }
        h->frame();
        EXPECT_FALSE(ui.pausePanel->active());
        EXPECT_EQ(world().time_scale(), 1.0f);
    }
}

TEST_F(FirstSceneTest, BackKeyLeavesTheGameOverAlone) {
    open();
    quiet_waves();
    player().Hp = 1.0f;
    place("Pig", Vec2{0, 0});
    h->run(0.1);
    ASSERT_EQ(world().time_scale(), 0.0f);
    world().input().press_back();
    h->frame();
    EXPECT_FALSE(GameUIController::gameUIController->pausePanel->active());
    wait_out_death_beat();
    world().input().press_back();
    h->frame();
    EXPECT_FALSE(GameUIController::gameUIController->pausePanel->active());
    EXPECT_TRUE(GameUIController::gameUIController->LQPanel->active());
    EXPECT_EQ(world().time_scale(), 0.0f);
}

}  // namespace

// A saved night count no run could have written (an edited or corrupt file) is clamped where
// the battle reads it: it never overflows the reward, pays a negative one, or turns the spawn
// intervals negative (which spawned enemies every step without end).
struct SavedNightCase {
    const char* name;
    int saved;
    int night_played;
};

class SavedNightTest : public test::BattleTest,
                       public ::testing::WithParamInterface<SavedNightCase> {};

TEST_P(SavedNightTest, IsClampedWhereTheBattleReadsIt) {
    const SavedNightCase c = GetParam();
    h->services.preferences.set_int("LQ", 1000);
    open(c.saved);
    EXPECT_EQ(GlobalToolBox::globalToolBox->nightLevel, c.night_played);

    fast_forward(20.0);
    // Night 0 sends a few pigs in its first seconds; one spawn a step would be 1,000.
    EXPECT_LT(recorder.count("spawn"), 100u);

    // The strongest nights may have ended the run already; else it ends now.
    if (recorder.count("gameover") == 0) player().GetHurt(player().Hp + 1000.0f);
    ASSERT_GE(recorder.count("gameover"), 1u);
    const int paid = static_cast<int>(recorder.of("gameover")[0].b);
    EXPECT_EQ(paid,
              GameUIController::NightReward(GlobalToolBox::globalToolBox->time, c.night_played));
    EXPECT_GE(paid, 0);
    EXPECT_EQ(h->services.preferences.get_int("LQ"), 1000 + paid);
}

INSTANTIATE_TEST_SUITE_P(
    Saved, SavedNightTest,
    ::testing::Values(SavedNightCase{"huge", 50'000'000, game::kMaxNightLevel},
                      SavedNightCase{"largest", std::numeric_limits<int>::max(),
                                     game::kMaxNightLevel},
                      SavedNightCase{"negative", -5, 0}, SavedNightCase{"very_negative", -47, 0},
                      SavedNightCase{"smallest", std::numeric_limits<int>::min(), 0}),
    [](const ::testing::TestParamInfo<SavedNightCase>& p) { return std::string(p.param.name); });

// --- the boss stage ------------------------------------------------------------------------

// A whole boss stage, the player kept alive: the boss comes once at 360 s and the menus know
// it; at 480 s the stage ends on the reward panel with the boss's damage as the score, stored
// as the record when better and sent to the leaderboard.
TEST_F(FirstSceneTest, TheBossStageEndsWithTheBossDamageAsItsScore) {
    h->stack.context().invulnerable = true;
    h->services.preferences.set_string("BossReduceHp", "1");
    h->services.preferences.set_string("PlayerName", "李白");
    open_screen(game::kBossScene);
    EXPECT_FALSE(h->world().find("UserNamePanel")) << "a saved name hides the entry";
    // The stage's own spawner, with bare stand-ins for the ordinary enemies (cheap to run a
    // whole stage with) and the real boss; an area burst on the player to strike it.
    game::BossEnemyHome& old = *h->find("EnemyHome").get<game::BossEnemyHome>();
    const engine::TemplateRef boss = old.enemyBoss;
    world().destroy(old.entity());
    {
        engine::World::BuildScope scope(world());
        auto& home = world().create("StandInHome").add<game::BossEnemyHome>();
        const engine::TemplateRef stand_in = world().create_template("StandIn");
        home.enemyTemplates.assign(6, stand_in);
        home.shootEnemyTemplates.assign(2, stand_in);
        home.enemyBat = stand_in;
        home.enemySprites.assign(10, "enemy_0");
        home.enemyBoss = boss;
    }
    player().SkillAndBuffUp(4, 0);
    play(359.8);
    EXPECT_EQ(recorder.count("spawn", "Boss"), 0u);
    play(1.0);
    ASSERT_EQ(recorder.count("spawn", "Boss"), 1u);
    GameUIController& ui = *GameUIController::gameUIController;
    ASSERT_TRUE(ui.bossEnemy);
    play(125.0);

    ASSERT_EQ(recorder.count("gameover"), 1u);
    const test::RunRecord over = recorder.of("gameover")[0];
    EXPECT_NEAR(over.t, 480.0, 0.02);
    EXPECT_EQ(over.a, 2.0f) << "mode";
    // The score is the damage at the end; hits delivered later in that same last step count
    // for nothing.
    const std::string stored = h->services.preferences.get_string("BossReduceHp");
    const std::int64_t score = std::stoll(stored);
    EXPECT_GT(score, 1);
    EXPECT_LE(score, static_cast<std::int64_t>(ui.bossEnemy->ReduceHp));
    EXPECT_TRUE(ui.LQPanel->active());
    EXPECT_EQ(h->label("LQText"), "对Boss造成伤害：" + stored);
    const auto& requests = h->services.http.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const auto& r) {
        return r.url.find("/vantorelbossreducehp/") != std::string::npos &&
               r.url.ends_with("-" + stored);
    })) << "the record goes to the leaderboard";
    EXPECT_EQ(recorder.count("spawn", "Boss"), 1u);
}

// A player who falls before the boss comes scores nothing, and nothing is stored or sent.
TEST_F(FirstSceneTest, ADeathBeforeTheBossScoresNothing) {
    h->services.preferences.set_string("BossReduceHp", "0");
    open_screen(game::kBossScene);
    quiet_waves();
    play(60.0);
    player().GetHurt(player().Hp + 1000.0f);
    wait_out_death_beat();
    ASSERT_EQ(recorder.count("gameover"), 1u);
    EXPECT_EQ(h->label("LQText"), "对Boss造成伤害：0");
    EXPECT_EQ(h->services.preferences.get_string("BossReduceHp"), "0");
    for (const auto& r : h->services.http.requests())
        EXPECT_EQ(r.url.find("vantorelbossreducehp"), std::string::npos) << r.url;
}

// Without a saved name the boss stage opens with the nickname entry over the opening cards.
TEST_F(FirstSceneTest, TheBossStageAsksForANicknameOnce) {
    open_screen(game::kBossScene);
    engine::Entity* entry = h->world().find("UserNamePanel");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->active());
}

// A level gained in the step the run ends (the clock's last tick and a gem in one step) opens
// no offer over the end panel: taking a card would set the clock running after the end.
TEST_F(FirstSceneTest, NoOfferOpensOnceTheRunHasEnded) {
    open();
    quiet_waves();
    GameUIController::gameUIController->GameOver();
    world().set_time_scale(0.0f);
    const int level = player().playerLevel;
    for (int i = 0; i < 10; ++i) player().GetExp();
    EXPECT_GT(player().playerLevel, level) << "the level still counts";
    EXPECT_FALSE(offer().is_open());
    h->run(1.0);
    EXPECT_EQ(world().time_scale(), 0.0f);
}

// --- the endless stage ---------------------------------------------------------------------

// The endless clock counts up until the player dies; the run then ends on the talent panel
// with a bag of one talent per whole minute, and the best minutes are kept.
TEST_F(FirstSceneTest, TheEndlessStageEndsOnTheTalentPanelWithABagOfItsMinutes) {
    h->services.preferences.set_int("EndlessSurviveTime", 1);
    open_screen(game::kEndlessScene);
    quiet_waves();
    EXPECT_EQ(h->label("TimeText"), "0:0");
    play(150.0);
    EXPECT_EQ(h->label("TimeText"), "2:30");
    player().GetHurt(player().Hp + 1000.0f);
    wait_out_death_beat();

    ASSERT_EQ(recorder.count("gameover"), 1u);
    EXPECT_EQ(recorder.of("gameover")[0].a, 1.0f) << "mode";
    engine::Entity* panel = world().find_with_tag("TalentPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->active());
    EXPECT_EQ(panel->get<game::TalentController>()->bag().size(), 2u);
    EXPECT_EQ(h->services.preferences.get_int("EndlessSurviveTime"), 2);
}
