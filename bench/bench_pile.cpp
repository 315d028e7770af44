// One shape against a pile of partners at once: the player's body coming back on (after its
// hurt time) over a few thousand gems that waited on it. Physics only: the step that begins
// every pair, and the next step that keeps them. Guards the pair sets against keys that
// share one half (one shape's uid with thousands of others), which a weak hash piles into
// a few slots.
// usage: bench_pile [PARTNERS=2000] [ROUNDS=5]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"

namespace {

struct Count : engine::Cloneable<Count> {
    static inline long begun = 0;
    void on_overlap(const engine::Overlap&) override { ++begun; }
};

constexpr int kPlayer = 1, kGem = 2, kElse = 5;

double ms_of_frame(engine::World& world) {
    const auto t0 = std::chrono::steady_clock::now();
    world.frame(engine::RealSeconds{0.02f});
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int partners = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (partners < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_pile [PARTNERS] [ROUNDS]\n");
        return 2;
    }
    engine::PhysicsWorld physics;
    physics.set_layers_meet(kPlayer, kGem, true);
    engine::World world(1);
    world.add_system(physics);
    engine::Entity& player = world.create("Player");
    player.set_layer(kPlayer);
    auto& body = player.add<engine::BoxShape>(engine::Vec2{0.5f, 0.8f});
    // Bystanders on a layer that meets nothing, so uids are spread as in a battle.
    for (int i = 0; i < 10000; ++i) {
        engine::Entity& e = world.create("Bystander");
        e.set_layer(kElse);
        e.set_position(engine::Vec3{static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
        e.add<engine::BoxShape>(engine::Vec2{0.5f, 0.5f});
    }
    for (int i = 0; i < partners; ++i) {
        engine::Entity& g = world.create("Gem");
        g.set_layer(kGem);
        g.set_position(engine::Vec3{0.001f * static_cast<float>(i % 50),
                                    0.001f * static_cast<float>(i / 50), 0});
        g.add<engine::BoxShape>(engine::Vec2{0.18f, 0.24f});
        g.add<Count>();
    }
    double begin_ms = 0, keep_ms = 0;
    for (int r = 0; r < rounds; ++r) {
        body.set_enabled(false);
        world.frame(engine::RealSeconds{0.02f});
        body.set_enabled(true);
        const long before = Count::begun;
        const double b = ms_of_frame(world);
        if (Count::begun - before != partners) {
            std::fprintf(stderr, "bench_pile: %ld begins, %d expected\n", Count::begun - before,
                         partners);
            return 1;
        }
        begin_ms += b;
        keep_ms += ms_of_frame(world);
    }
    std::printf(
        "%d partners: the step that begins them %.3f ms, the next step %.3f ms (mean of %d)\n",
        partners, begin_ms / rounds, keep_ms / rounds, rounds);
    return 0;
}
