// Shared by the engine's and the game's tests: a World driven one fixed step per frame,
// so a test speaks in steps and seconds of game time without sleeping.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace test {

class WorldTest : public ::testing::Test {
protected:
    // Declared before the world so that behaviours writing to it in their last
    // callbacks (when the world goes) still find it.
    std::vector<std::string> log;
    engine::World world{42};

    // One frame of exactly one fixed step at time scale 1.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::RealSeconds{engine::kFixedStep});
    }
    void run_seconds(float s) { step(static_cast<int>(s / engine::kFixedStep + 0.5f)); }
};

}  // namespace test
