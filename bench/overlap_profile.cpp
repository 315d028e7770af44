// bench: our side of a bench_overlaps scene alone, for a profiler: no Box2D, no check, one
// scene built once, then a fixed number of steps. Prints ns per entity for the drift, the
// bench's own walk moving the entities and the engine's frame, each timed apart.
//
//   overlap_profile [uniform|crowd] [entities] [steps]     (uniform 80000 200)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/overlap_scene.h"

int main(int argc, char** argv) {
    bench::SceneParams params;
    params.layout =
        argc > 1 && std::string(argv[1]) == "crowd" ? bench::Layout::Crowd : bench::Layout::Uniform;
    params.count = argc > 2 ? std::atoi(argv[2]) : 80000;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 200;
    if (params.count < 1 || steps < 1) {
        std::fprintf(stderr, "usage: overlap_profile [uniform|crowd] [entities] [steps]\n");
        return 2;
    }
    bench::Drift drift(params);
    bench::OursScene scene(drift);
    for (int i = 0; i < 10; ++i) {
        drift.step(bench::kStep);
        scene.step(drift);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration drifting{}, placing{}, framing{};
    for (int i = 0; i < steps; ++i) {
        const auto t0 = Clock::now();
        drift.step(bench::kStep);
        const auto t1 = Clock::now();
        scene.place(drift);
        const auto t2 = Clock::now();
        scene.frame();
        const auto t3 = Clock::now();
        drifting += t1 - t0;
        placing += t2 - t1;
        framing += t3 - t2;
    }
    auto per_entity = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / steps / params.count;
    };
    std::printf("%s: ns per entity: drift %.1f, place %.1f, frame %.1f, total %.1f; pairs %zu\n",
                params.name().c_str(), per_entity(drifting), per_entity(placing),
                per_entity(framing), per_entity(drifting + placing + framing), scene.pairs());
    return 0;
}
