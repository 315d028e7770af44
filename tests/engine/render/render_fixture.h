// A World with a RenderRegistry, driven one fixed step per frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "engine/scene/world.h"

namespace test {

class RenderTest : public ::testing::Test {
protected:
    // Before the world: renderers unregister while the world tears down.
    engine::RenderRegistry registry;
    engine::World world{7};

    RenderTest() { world.add_system(registry); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::RealSeconds{engine::kFixedStep});
    }
};

// Moves its entity by `velocity` every fixed step, as a body would.
struct Mover : engine::Cloneable<Mover> {
    engine::Vec2 velocity{1.0f, 0.0f};
    void on_step() override {
        auto p = entity().position();
        entity().set_position(engine::Vec3{p.xy() + velocity, p.z});
    }
};

}  // namespace test
