// A whole night at night level 14, invulnerable and idle, simulated headless: wall time, the
// fixed step's p50 and p99 around the moment of the most live enemies, and heap
// allocations per step (a counting operator new in this binary). Every offer is answered
// with its leftmost card, as `vantorel-sim --pick first` does.
// usage: bench_night [NIGHT] [SECONDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "battle_bench_kit.h"
#include "engine/headless/headless_services.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/levelup/level_up_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"

int main(int argc, char** argv) {
    const int night = argc > 1 ? std::atoi(argv[1]) : 14;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 480.0;
    engine::HeadlessServices services;
    bench::SilentAudio audio;
    game::GameStack stack(services.services(), &audio, 1);
    if (!bench::open_night(stack, services, game::default_content_dir(), night, "bench_night"))
        return 1;
    engine::World& world = stack.world();

    struct Step {
        double ms;
        std::size_t allocations;
        std::size_t live;
        bool created;  // the step made at least one entity
    };
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(seconds / 0.02) + 10);
    const auto wall0 = std::chrono::steady_clock::now();
    const auto n = static_cast<long>(seconds / 0.02 + 0.5);
    for (long i = 0; i < n; ++i) {
        services.main_thread.drain();
        if (engine::Entity* panel = world.find_with_tag("LevelUpPanel")) {
            auto* offer = panel->get<game::LevelUpController>();
            if (offer && offer->is_open()) {
                for (const auto& b : offer->skillButton) {
                    if (b && b->accepts_pointer() && b->click()) break;
                }
            }
        }
        const std::uint64_t created_before = world.created_count();
        const std::size_t a0 = bench::heap_allocations();
        const auto t0 = std::chrono::steady_clock::now();
        world.frame(engine::RealSeconds{0.02f});  // exactly one fixed step
        const auto t1 = std::chrono::steady_clock::now();
        audio.tick();
        std::size_t live = 0;
        if (auto* box = game::GlobalToolBox::globalToolBox;
            box && !box->enemysTransform.empty() && box->enemysTransform[0]) {
            live = box->enemysTransform[0]->children().size();
        }
        steps.push_back(Step{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                             bench::heap_allocations() - a0, live,
                             world.created_count() != created_before});
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

    std::size_t peak = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].live >= steps[peak].live) peak = i;
    }
    // The 5 s of steps around the peak (250 steps), or what the run has of them.
    std::size_t lo = peak > 125 ? peak - 125 : 0, hi = std::min(steps.size(), lo + 250);
    std::vector<double> around, all;
    for (std::size_t i = lo; i < hi; ++i) around.push_back(steps[i].ms);
    std::size_t quiet = 0, quiet_allocating = 0, quiet_allocations = 0, total_allocations = 0;
    for (const Step& s : steps) {
        all.push_back(s.ms);
        total_allocations += s.allocations;
        if (s.created) continue;
        ++quiet;
        quiet_allocations += s.allocations;
        if (s.allocations) ++quiet_allocating;
    }
    std::printf("night %d, %.0f s of game time in %.2f s wall (%zu steps)\n", night,
                static_cast<double>(n) * 0.02, wall, steps.size());
    std::printf("most live enemies %zu at t = %.2f s; steps around it: p50 %.3f ms, p99 %.3f ms\n",
                steps[peak].live, static_cast<double>(peak + 1) * 0.02,
                bench::percentile(around, 0.5), bench::percentile(around, 0.99));
    std::printf("all steps: p50 %.3f ms, p99 %.3f ms\n", bench::percentile(all, 0.5),
                bench::percentile(all, 0.99));
    std::printf(
        "allocations: %.2f per step overall; in the %zu steps that created nothing: "
        "%.3f per step, %zu steps allocated at all\n",
        static_cast<double>(total_allocations) / static_cast<double>(steps.size()), quiet,
        quiet ? static_cast<double>(quiet_allocations) / static_cast<double>(quiet) : 0.0,
        quiet_allocating);
    return 0;
}
