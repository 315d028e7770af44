// Ten thousand routines, each an endless loop of 0.1 s waits, owned by behaviours on the
// entities of one World: the cost of a 1/60 s frame, and heap allocations in steady state,
// counted by the global operator new of this binary (heap_counter.cpp) and by the frame
// pool's own statistics. Both must stay at 0 once every routine is running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/time/frame_pool.h"
#include "engine/time/routine.h"
#include "heap_counter.h"

namespace {

constexpr int kRoutines = 10'000;
constexpr engine::GameSeconds kWait{0.1f};
constexpr engine::RealSeconds kFrame{1.0f / 60.0f};
constexpr int kWarmupFrames = 60;
// Waits of 0.1 s come due every fifth step; a phase of 0..4 steps spreads them out.
constexpr int kPhases = 5;

struct Variant {
    bool staggered = false;  // in phase: every routine comes due in the same step
    bool lean = true;        // lean: the behaviour opts out of frame and physics steps
};

class Ticker final : public engine::Cloneable<Ticker> {
public:
    Ticker(std::uint64_t* resumes, int phase_steps, bool lean)
        : resumes_(resumes), phase_steps_(phase_steps) {
        if (lean) {
            skip_frame_steps();
            skip_physics_steps();
        }
    }

private:
    void on_start() override { start(loop()); }

    engine::Routine loop() {
        if (phase_steps_ > 0) {
            co_await engine::wait(engine::GameSeconds{engine::kFixedStep} *
                                  static_cast<float>(phase_steps_));
        }
        while (true) {
            ++*resumes_;
            co_await engine::wait(kWait);
        }
    }

    std::uint64_t* resumes_;
    int phase_steps_;
};

void run_routines(benchmark::State& state, Variant v) {
    std::uint64_t resumes = 0;
    engine::World world;
    for (int i = 0; i < kRoutines; ++i) {
        world.create().add<Ticker>(&resumes, v.staggered ? i % kPhases : 0, v.lean);
    }
    for (int i = 0; i < kWarmupFrames; ++i) world.frame(kFrame);

    const std::size_t allocations_before = bench::heap_allocations();
    const std::uint64_t resumes_before = resumes;
    const engine::frame_pool::Stats pool_before = engine::frame_pool::stats();
    using Clock = std::chrono::steady_clock;
    double worst = 0.0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        const Clock::time_point t = Clock::now();
        world.frame(kFrame);
        worst = std::max(worst, std::chrono::duration<double>(Clock::now() - t).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::size_t allocations = bench::heap_allocations() - allocations_before;
    const engine::frame_pool::Stats pool = engine::frame_pool::stats();

    const auto frames = static_cast<double>(state.iterations());
    const auto waits = static_cast<double>(resumes - resumes_before);
    state.counters["routines"] = static_cast<double>(world.scheduler().live_routines());
    state.counters["ms_per_frame"] = seconds * 1e3 / frames;
    state.counters["max_frame_ms"] = worst * 1e3;
    state.counters["waits_per_frame"] = waits / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["allocs_per_wait"] = waits > 0 ? static_cast<double>(allocations) / waits : 0;
    state.counters["pool_heap_allocs"] =
        static_cast<double>(pool.heap_allocations - pool_before.heap_allocations);
    state.counters["pool_live"] = static_cast<double>(pool.live);
}

}  // namespace

int main(int argc, char** argv) {
    struct Named {
        const char* name;
        Variant v;
    };
    for (const Named& n :
         {Named{"routines/in_phase", {false, true}}, Named{"routines/staggered", {true, true}},
          Named{"routines/in_phase_with_steps", {false, false}}}) {
        benchmark::RegisterBenchmark(n.name, run_routines, n.v)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
