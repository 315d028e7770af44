// The night battle on the headless game, as the screen and wave tests meet it: a chosen night,
// run events recorded, and small hands to place an enemy or quiet the spawner.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/enemy_contorller.h"
#include "game/enemies/enemy_trigger.h"
#include "game/frontend/game_ui_controller.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/run_recorder.h"

namespace test {

class BattleTest : public ::testing::Test {
protected:
    BattleTest() : recorder(h->world()) { h->stack.context().set_events(&recorder); }
    ~BattleTest() override { h->stack.context().set_events(nullptr); }

    engine::World& world() { return h->world(); }
    game::PlayerController& player() { return *game::PlayerController::palyer; }

    // Opens the night battle with "NightLevel" = saved, takes the leftmost of the opening
    // weapons (the run waits paused until one is taken) and runs its first frame.
    void open(int saved = 0) {
        h->services.preferences.set_int("NightLevel", saved);
        open_screen(game::kFirstScene);
    }
    // Opens the battle `screen` in its stage's game mode and takes the leftmost opening card.
    void open_screen(const char* screen) {
        game::GlobalToolBox::gameMode = game::game_mode_of(game::stage_of(screen));
        h->load(screen);
        offer().skillButton[0]->click();
        h->frame();
    }
    // Game time in frames of 0.2 s, taking the leftmost card whenever an offer stands open, so
    // a whole stage plays through quickly.
    void play(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.2) {
            if (offer().is_open()) offer().skillButton[0]->click();
            h->services.main_thread.drain();
            world().frame(engine::RealSeconds{0.2f});
        }
    }
    // Real time in frames, taking the leftmost card whenever an offer stands open.
    void run_taking_left_cards(double seconds) {
        const double dt = h->runner.frame_delta().value;
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            if (offer().is_open()) offer().skillButton[0]->click();
            h->frame();
        }
    }
    game::LevelUpController& offer() {
        return *world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    }
    // Game time in frames of 0.2 s (ten fixed steps each): the same run as 1/60-s frames,
    // for the long stretches where no button is pressed.
    void fast_forward(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.2) {
            h->services.main_thread.drain();
            world().frame(engine::RealSeconds{0.2f});
        }
    }
    // Real time for a death's end panel to show (the game itself stands still).
    void wait_out_death_beat() { h->run(game::GameUIController::kDeathBeatSeconds + 0.05); }
    // No more waves: only what the test places walks the field.
    void quiet_waves() { world().destroy(h->find("EnemyHome")); }
    // A copy of the kind's template at `at`, in the enemy container as the spawner puts it.
    engine::Entity& place(const char* kind, engine::Vec2 at) {
        engine::Entity& e = world().instantiate(world().find_template(kind), engine::Vec3{at, 0});
        e.set_parent(&h->find("Enemys"));
        return e;
    }
    // A melee kind's authored values as its template holds them, before any night scaling,
    // so that the tests check the rules and not the current balance.
    struct Authored {
        float hp = 0, speed = 0, hit = 0;
    };
    Authored authored(const char* kind) {
        const engine::Entity& p = world().prototype(world().find_template(kind));
        Authored a;
        if (const auto* e = p.get<game::EnemyContorller>()) {
            a.hp = e->Hp;
            a.speed = e->speed;
        }
        for (const engine::Entity* c : p.children())
            if (const auto* trigger = c->get<game::EnemyTrigger>()) a.hit = trigger->hit;
        return a;
    }

    std::unique_ptr<GameHarness> h = std::make_unique<GameHarness>();
    RunRecorder recorder;
};

}  // namespace test
