// Our PhysicsWorld against Box2D 2.4.1, scene by scene: milliseconds per step (moving every
// entity and one step), nanoseconds per entity, pairs and begin events. Each scene is first
// checked once for the two engines agreeing on its pairs; a real disagreement skips the
// scene's benchmarks with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/overlap_check.h"
#include "bench/overlap_scene.h"
#include "engine/physics/shapes.h"

namespace {

using bench::Box2dScene;
using bench::CheckResult;
using bench::Drift;
using bench::Layout;
using bench::OursScene;
using bench::SceneParams;

// Lets both engines reach their steady pair sets and buffer sizes before timing.
constexpr int kWarmupSteps = 10;
constexpr int kCheckSteps = 3;
constexpr int kSlowSteps = 20;

const CheckResult& checked(const SceneParams& params) {
    static std::map<std::string, CheckResult> done;
    auto it = done.find(params.name());
    if (it != done.end()) return it->second;
    it = done.emplace(params.name(), bench::check_scene(params, kCheckSteps)).first;
    const CheckResult& r = it->second;
    std::fprintf(stderr,
                 "check %s: %zu pairs agree over %zu steps; tolerance-only %zu (Box2D skin %zu, "
                 "widest gap %.4f, %zu past 0.011; ours touching %zu); real %zu %s\n",
                 params.name().c_str(), r.agreed, r.steps, r.tolerance_only(), r.box2d_only_skin,
                 r.widest_skin_gap, r.past_flat_0011, r.ours_only_touching, r.real,
                 r.first_real.c_str());
    return r;
}

template <class Scene>
void step_scene(benchmark::State& state, SceneParams params) {
    const CheckResult& check = checked(params);
    state.counters["mismatch_tolerance"] = static_cast<double>(check.tolerance_only());
    state.counters["mismatch_real"] = static_cast<double>(check.real);
    if (check.real > 0) {
        state.SkipWithError(("pairs disagree: " + check.first_real).c_str());
        return;
    }

    Drift drift(params);
    Scene scene(drift);
    for (int i = 0; i < kWarmupSteps; ++i) {
        drift.step(bench::kStep);
        scene.step(drift);
    }
    const std::uint64_t begins_before = scene.begins();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        drift.step(bench::kStep);
        scene.step(drift);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const auto steps = static_cast<double>(state.iterations());
    state.counters["entities"] = params.count;
    state.counters["ms_per_step"] = seconds * 1e3 / steps;
    state.counters["ns_per_entity"] = seconds * 1e9 / steps / params.count;
    state.counters["pairs"] = static_cast<double>(scene.pairs());
    state.counters["begins_per_step"] = static_cast<double>(scene.begins() - begins_before) / steps;
    if constexpr (std::is_same_v<Scene, Box2dScene>) {
        state.counters["contacts"] = static_cast<double>(scene.contacts());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<SceneParams> scenes = {
        {Layout::Crowd, 1000},   {Layout::Crowd, 5000},    {Layout::Uniform, 1000},
        {Layout::Uniform, 5000}, {Layout::Uniform, 20000}, {Layout::Uniform, 80000},
    };
    for (const SceneParams& params : scenes) {
        const std::string base = "overlaps/" + params.name();
        benchmark::RegisterBenchmark((base + "/ours").c_str(), step_scene<OursScene>, params)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
        auto* box2d =
            benchmark::RegisterBenchmark((base + "/box2d").c_str(), step_scene<Box2dScene>, params)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        // Box2D's step time swings several-fold from step to step in dense scenes (bursts
        // of proxies leaving their fat boxes); a time budget would give it one or two steps.
        const bool slow = params.count >= (params.layout == Layout::Crowd ? 5000 : 20000);
        if (slow) {
            box2d->Iterations(kSlowSteps);
        } else {
            box2d->MinTime(1.0);
        }
    }
    // The physics step reads every shape each step: one that outgrows its cache line costs
    // a second miss per shape. Printed with the run's context and checked by report.py.
    benchmark::AddCustomContext("bytes_per_box_shape", std::to_string(sizeof(engine::BoxShape)));
    benchmark::AddCustomContext("bytes_per_circle_shape",
                                std::to_string(sizeof(engine::CircleShape)));
    benchmark::AddCustomContext("bytes_per_edge_shape", std::to_string(sizeof(engine::EdgeShape)));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
