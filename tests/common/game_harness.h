// The game on the headless backend, as the tests meet it: fixed seed, fake clock, in-memory
// preferences, the fake ad SDK and recorded sound. Load a screen, run some seconds of game
// time, press a button, read a label.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/recording_audio.h"
#include "engine/headless/headless_runner.h"
#include "engine/headless/headless_services.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/screens/game_stack.h"

namespace test {

class GameHarness {
public:
    explicit GameHarness(std::uint64_t seed = 42)
        : stack(services.services(), &audio, seed), runner(stack.world()) {
        game::register_screens(stack);
        runner.before_each_frame([this] { services.main_thread.drain(); });
    }

    engine::World& world() { return stack.world(); }
    void load(const std::string& screen) { world().load_screen_now(screen); }
    // Frames of 1/60 s until `seconds` of real frame time have passed.
    void run(double seconds) { runner.run_for(seconds); }
    void frame() { runner.step(); }

    engine::Entity& find(const std::string& name) {
        engine::Entity* e = world().find(name);
        EXPECT_NE(e, nullptr) << "no active entity named " << name;
        return *e;
    }
    // Clicks the button on the named entity as a player would (refused when hidden).
    bool press(const std::string& name) {
        auto* b = find(name).get<engine::Button>();
        EXPECT_NE(b, nullptr) << name << " has no button";
        return b && b->click();
    }
    std::string label(const std::string& name) {
        auto* t = find(name).get<engine::Text>();
        EXPECT_NE(t, nullptr) << name << " has no text";
        return t ? t->text() : std::string();
    }

    engine::HeadlessServices services;
    engine::RecordingAudio audio;
    game::GameStack stack;
    engine::HeadlessRunner runner;
};

}  // namespace test
