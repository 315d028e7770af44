// An hour of the endless stage headless: the sim's bot steering, the player invulnerable, every
// offer answered by the greedy card rule (as `vantorel-sim --steer bot --pick greedy`). For
// each game minute: the fixed step's p50 and p99, the resident memory at its end, the live
// entities and enemies, and heap allocations per step; at the end, whether memory stays flat.
//
// Flat means: from the warm-up minute on (pools and containers have grown to the crowd by
// then), the least-squares slope of the per-minute RSS is below kFlatSlopeKiB per minute, and
// the last minute's RSS is within kFlatSpreadKiB of the warm-up minute's. A leak of one entity's
// worth of memory per second would break both. Where the world itself grows (a crowd the
// weapons no longer thin, the copies pools keep after a burst), RSS grows with it; so the
// minutes in which the live entities did not rise are looked at apart: freed memory is reused
// before more is asked for, so there RSS stays put unless something leaks, and their mean
// growth is judged by the same slope.
// Allocations a step are split by source: the game (the world's frame), the bot (its reading
// of the battle and the card rule), and the loop's own rest (the silent audio, the main
// thread's queue). With BENCH_HEAP_SITES=N in the environment, minutes 10, 30, 60 and the last
// also list the N call stacks that allocated most in them (offsets resolve with addr2line).
// usage: bench_soak [MINUTES] [SCREEN] [SEED]   (defaults 60, EndlessScene, 1)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ad_watch.h"
#include "battle_bench_kit.h"
#include "bot.h"
#include "engine/headless/headless_services.h"
#include "event_log.h"
#include "game/content/battle_content.h"
#include "game/core/entity_pool.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/levelup/level_up_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "offer_hand.h"
#include "simulation.h"

namespace {

constexpr int kStepsPerMinute = 3000;  // 60 s of 0.02 s steps
constexpr int kWarmUpMinute = 10;
constexpr double kFlatSlopeKiB = 64;     // per minute
constexpr double kFlatSpreadKiB = 4096;  // last minute against the warm-up minute

// Resident set size in KiB, from the second field of /proc/self/statm (pages).
long resident_kib() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return in ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Copies hidden for reuse (damage numbers on the canvas, gems on the run state): pools keep
// what a burst made, so they show where a high-water mark of memory sits.
std::size_t parked(engine::World& world) {
    std::size_t n = 0;
    if (engine::Entity* canvas = world.find_with_tag("MainCanvas"))
        if (const auto* pool = canvas->get<game::EntityPool>()) n += pool->parked();
    if (game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox)
        if (const auto* pool = box->entity().get<game::EntityPool>()) n += pool->parked();
    return n;
}

std::size_t live_enemies() {
    const game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    if (!box || box->enemysTransform.empty() || !box->enemysTransform[0]) return 0;
    return box->enemysTransform[0]->children().size();
}

struct Line {
    double a = 0, b = 0;  // y = a + b x
};

// Least-squares line through (x[i], y[i]).
Line fit(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    Line l;
    l.b = d != 0 ? (n * sxy - sx * sy) / d : 0;
    l.a = n > 0 ? (sy - l.b * sx) / n : 0;
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    sim::Options o;
    o.screen = argc > 2 ? argv[2] : "EndlessScene";
    o.seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    o.steer = sim::Steer::Bot;
    o.pick = sim::Pick::Greedy;
    o.invulnerable = true;
    if (minutes < 1) {
        std::fprintf(stderr, "usage: bench_soak [MINUTES] [SCREEN] [SEED]\n");
        return 2;
    }

    engine::HeadlessServices services;
    bench::SilentAudio audio;
    game::reset_process_statics();
    game::GameStack stack(services.services(), &audio, o.seed);
    engine::World& world = stack.world();
    std::string error;
    if (!game::register_screens(stack, game::default_content_dir(), error)) {
        std::fprintf(stderr, "bench_soak: %s\n", error.c_str());
        return 1;
    }
    if (!world.has_screen(o.screen)) {
        std::fprintf(stderr, "bench_soak: this build has no screen named '%s'\n", o.screen.c_str());
        return 1;
    }
    game::GlobalToolBox::gameMode = sim::mode_of(o.screen);
    stack.context().invulnerable = true;
    // Counts only (no lines): the spawns per kind for the closing line.
    sim::EventLog log(world, nullptr);
    stack.context().set_events(&log);
    sim::AdWatch ads(services.ads);  // no extras are pressed; the hand only asks it
    sim::OfferHand hand(o, log, ads);
    sim::Bot bot(o.seed);
    world.load_screen_now(o.screen);
    log.begin();

    std::printf("%s, seed %llu, %d game minutes, bot steering, invulnerable\n", o.screen.c_str(),
                static_cast<unsigned long long>(o.seed), minutes);
    std::printf("%6s %8s %8s %8s %8s %9s %8s %8s %8s %9s %8s %8s\n", "minute", "p50 ms", "p99 ms",
                "max ms", "RSS MiB", "entities", "parked", "enemies", "gems", "allocs/st", "game",
                "bot");
    const char* sites = std::getenv("BENCH_HEAP_SITES");
    auto listed = [&](int minute) {
        return sites && (minute == 10 || minute == 30 || minute == 60 || minute == minutes);
    };
    std::vector<double> step_ms;
    step_ms.reserve(kStepsPerMinute);
    std::vector<double> rss;       // KiB, per minute
    std::vector<double> entities;  // live entities at the end of each minute
    const auto wall0 = std::chrono::steady_clock::now();
    bool over = false;
    for (int minute = 1; minute <= minutes && !over; ++minute) {
        step_ms.clear();
        const std::size_t a0 = bench::heap_allocations();
        std::size_t game_allocs = 0, bot_allocs = 0;
        if (listed(minute)) bench::record_heap_sites(true);
        while (static_cast<int>(step_ms.size()) < kStepsPerMinute) {
            services.main_thread.drain();
            const std::size_t b0 = bench::heap_allocations();
            world.input().set_joystick(bot.steer(world));
            if (engine::Entity* panel = world.find_with_tag("LevelUpPanel")) {
                if (auto* offer = panel->get<game::LevelUpController>()) hand.play(*offer);
            }
            const std::size_t g0 = bench::heap_allocations();
            bot_allocs += g0 - b0;
            const double before = world.game_time();
            const auto t0 = std::chrono::steady_clock::now();
            world.frame(engine::RealSeconds{0.02f});  // exactly one fixed step
            const auto t1 = std::chrono::steady_clock::now();
            game_allocs += bench::heap_allocations() - g0;
            audio.tick();
            // A frame with the game paused (an offer open) steps nothing: not a game step.
            if (world.game_time() > before)
                step_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            if (log.over) {
                over = true;
                break;
            }
        }
        bench::record_heap_sites(false);
        const double steps = static_cast<double>(std::max<std::size_t>(1, step_ms.size()));
        const double allocs = static_cast<double>(bench::heap_allocations() - a0) / steps;
        const long kib = resident_kib();
        rss.push_back(static_cast<double>(kib));
        entities.push_back(static_cast<double>(world.entity_count()));
        double worst = 0;
        for (double ms : step_ms) worst = std::max(worst, ms);
        // The bot tagged the gem template on its first frame, so every gem since carries it.
        const std::size_t gems = world.find_all_with_tag(sim::Bot::kGemTag).size();
        std::printf("%6d %8.3f %8.3f %8.3f %8.1f %9zu %8zu %8zu %8zu %9.1f %8.1f %8.1f\n", minute,
                    bench::percentile(step_ms, 0.5), bench::percentile(step_ms, 0.99), worst,
                    static_cast<double>(kib) / 1024.0, world.entity_count(), parked(world),
                    live_enemies(), gems, allocs, static_cast<double>(game_allocs) / steps,
                    static_cast<double>(bot_allocs) / steps);
        if (listed(minute)) {
            std::printf("minute %d: the call stacks that allocated most\n", minute);
            std::fflush(stdout);
            bench::print_heap_sites(stdout, std::atoi(sites));
            bench::clear_heap_sites();
        }
        std::fflush(stdout);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("%.0f s of game time in %.1f s wall; spawned", world.game_time() - log.start(),
                wall);
    for (const auto& [kind, n] : log.spawned) std::printf(" %s %d", kind.c_str(), n);
    std::printf("\n");
    if (over) {
        std::printf("the run ended before the last minute (game over); no verdict on memory\n");
        return 1;
    }
    if (static_cast<int>(rss.size()) <= kWarmUpMinute) {
        std::printf("memory: too short to judge (needs more than %d minutes)\n", kWarmUpMinute);
        return 0;
    }
    const auto from = static_cast<std::ptrdiff_t>(kWarmUpMinute - 1);
    const std::vector<double> tail(rss.begin() + from, rss.end());
    const std::vector<double> live(entities.begin() + from, entities.end());
    std::vector<double> minute_no;
    for (std::size_t i = 0; i < tail.size(); ++i)
        minute_no.push_back(static_cast<double>(kWarmUpMinute) + static_cast<double>(i));
    const double per_minute = fit(minute_no, tail).b;
    const double spread = tail.back() - tail.front();
    const bool flat = per_minute < kFlatSlopeKiB && spread < kFlatSpreadKiB;
    std::printf(
        "memory %s: from minute %d to %d the RSS went %.1f -> %.1f MiB (%+.0f KiB), slope %+.1f "
        "KiB per minute (flat: below %.0f KiB per minute and %.0f KiB in all)\n",
        flat ? "flat" : "NOT flat", kWarmUpMinute, static_cast<int>(rss.size()),
        tail.front() / 1024.0, tail.back() / 1024.0, spread, per_minute, kFlatSlopeKiB,
        kFlatSpreadKiB);
    double quiet_growth = 0;
    int quiet = 0;
    for (std::size_t i = 1; i < tail.size(); ++i) {
        if (live[i] > live[i - 1]) continue;
        quiet_growth += tail[i] - tail[i - 1];
        ++quiet;
    }
    if (quiet == 0) {
        std::printf("beyond the live entities: no minute without more of them; cannot tell\n");
    } else {
        const double mean = quiet_growth / quiet;
        std::printf(
            "beyond the live entities: in the %d minutes they did not rise the RSS grew %+.1f "
            "KiB per minute (%s: below %.0f KiB per minute)\n",
            quiet, mean, mean < kFlatSlopeKiB ? "no growth beyond them" : "GROWS beyond them",
            kFlatSlopeKiB);
    }
    return 0;
}
