// A steady scene allocates nothing per step: once the step's buffers have grown to what the
// scene needs, the broad phase, the pair bookkeeping and the begin events reuse them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/world_fixture.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// Counts every allocation of this test binary; the test reads the count around its steps.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatched one once it inlines them into one caller.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// clang-format off
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
// clang-format on
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using engine::Vec2;
using engine::Vec3;

struct Counter : engine::Cloneable<Counter> {
    std::size_t* begins = nullptr;
    void on_overlap(const engine::Overlap&) override { ++*begins; }
};

class SteadyStep : public test::WorldTest {
protected:
    engine::PhysicsWorld physics;
    SteadyStep() {
        world.register_screen("empty", [](engine::World&) {});
        world.add_system(physics);
    }
    ~SteadyStep() override {
        world.load_screen_now("empty");
        world.remove_system(physics);
    }
};

// The crowd swaps between two placements every step, so pairs end and begin every step
// and both placements' needs are met by the time counting starts.
TEST_F(SteadyStep, ASceneSwappingBetweenTwoPlacementsAllocatesNothingPerStep) {
    physics.set_layers_meet(3, 4, true);
    physics.set_layers_meet(4, 4, true);
    engine::Random rng(5);
    std::size_t begins = 0;
    struct Placed {
        engine::Entity* entity;
        Vec3 at[2];
    };
    std::vector<Placed> crowd;
    for (int i = 0; i < 600; ++i) {
        auto& e = world.create();
        e.set_layer(i % 3 == 0 ? 3 : 4);
        if (i % 2) {
            e.add<engine::CircleShape>(rng.range(0.1f, 0.5f));
        } else {
            e.add<engine::BoxShape>(Vec2{rng.range(0.2f, 1.0f), 0.4f});
        }
        e.add<Counter>().begins = &begins;
        crowd.push_back({&e,
                         {Vec3{rng.range(-8.0f, 8.0f), rng.range(-8.0f, 8.0f), 0},
                          Vec3{rng.range(-40.0f, 40.0f), rng.range(-3.0f, 3.0f), 0}}});
    }
    auto place = [&](int which) {
        for (Placed& p : crowd) p.entity->set_position(p.at[which]);
    };
    for (int s = 0; s < 4; ++s) {
        place(s % 2);
        physics.fixed_step(world);
    }
    const std::size_t begins_before = begins;
    const std::size_t before = g_allocations.load();
    for (int s = 0; s < 6; ++s) {
        place(s % 2);
        physics.fixed_step(world);
    }
    EXPECT_EQ(g_allocations.load() - before, 0u) << "allocations in six steady steps";
    EXPECT_GT(begins - begins_before, 6u * 100u) << "pairs should begin every step";
}

}  // namespace
