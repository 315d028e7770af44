// The night battle under the heaviest load we plan for: all twelve weapons at their top level
// firing into a crowd of enemies held in a ring 2 to 8 units around an idle, invulnerable
// player. The wave spawner is removed; the bench tops the crowd up with copies of the
// spawner's own templates, put into the enemy container as the waves do, and puts an enemy
// that walks out of the ring (they all walk at the player) back at a fresh point of it.
// After a warm-up that lasts until the projectile count settles, it times N fixed steps and
// reports their p50/p99/max, the crowd, and heap allocations per step (a counting operator
// new in this binary), set against the entities each step creates.
// Bursts: steps are grouped by the kills (and, apart, the gems collected) they had, and the
// cost of one event in each group set against a step of the same crowd without any; a burst
// that costs more per event than a single one shows as a larger figure in its group.
// It exits with 1 if any measured step allocated (the warm-up is free to).
// With BENCH_HEAP_SITES=N in the environment it lists the N call stacks that allocated most
// in the measured steps (offsets resolve with addr2line -Cfe bench_weapons).
// With BENCH_BURSTS=CYCLES it times bursts instead, without the weapons: windows of 2 s in
// which K enemies of the ring are struck dead, all in the first step or one a step; what a
// window costs above one with no kill, over its kills, is what one kill costs. Equal figures
// for the two mean a burst costs what its kills cost one by one.
// usage: bench_weapons [STEPS] [ENEMIES] [NIGHT] [CONTENT_DIR]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "battle_bench_kit.h"
#include "engine/headless/headless_services.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/entity.h"
#include "game/content/battle_content.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/enemy_controller_base.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "game/waves/enemy_home.h"

namespace {

constexpr float kRingInner = 2.0f;
constexpr float kRingOuter = 8.0f;
constexpr int kTopLevel = 4;
constexpr int kWeapons = 12;

// Uniform over the ring's area, around `centre`.
engine::Vec2 ring_point(std::mt19937& rng, engine::Vec2 centre) {
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> r2(kRingInner * kRingInner, kRingOuter * kRingOuter);
    const float a = turn(rng), r = std::sqrt(r2(rng));
    return engine::Vec2{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
}

// Hits per step, for the report of the slowest steps.
struct HitCounter final : game::RunEvents {
    long hits = 0, gems = 0, levels = 0;
    void hit(int, float, std::string_view) override { ++hits; }
    void gem() override { ++gems; }
    void levelup(int) override { ++levels; }
};

struct Crowd {
    std::vector<engine::TemplateRef> kinds;  // the spawner's melee kinds and its bat
    std::vector<engine::TemplateRef> ranged;
    engine::Entity* container = nullptr;
    std::size_t spawned = 0;
    std::size_t moved = 0;
};

// One more enemy: mostly melee and bats; one in 40 is a shooter, as late nights mix them.
void spawn(engine::World& world, Crowd& crowd, std::mt19937& rng, engine::Vec2 centre) {
    const std::vector<engine::TemplateRef>& from =
        crowd.ranged.empty() || crowd.spawned % 40 != 39 ? crowd.kinds : crowd.ranged;
    const engine::TemplateRef t = from[crowd.spawned % from.size()];
    engine::Entity& e = world.instantiate(t, engine::Vec3{ring_point(rng, centre), 0.0f});
    e.set_parent(crowd.container, true);
    ++crowd.spawned;
}

// Tops the crowd up to `target` and brings back those that left the ring.
void keep_ring(engine::World& world, Crowd& crowd, std::mt19937& rng, std::size_t target) {
    const engine::Vec2 centre = game::GlobalToolBox::playerPosition;
    for (engine::Entity* e : crowd.container->child_slots()) {
        if (!e) continue;
        const float d = engine::distance(e->position().xy(), centre);
        if (d >= kRingInner && d <= kRingOuter) continue;
        e->set_position(engine::Vec3{ring_point(rng, centre), e->position().z});
        ++crowd.moved;
    }
    while (crowd.container->child_count() < target) spawn(world, crowd, rng, centre);
}

std::size_t projectiles(const engine::PhysicsWorld& physics) {
    return physics.layer_shape_count(game::layers::kWeapon) +
           physics.layer_shape_count(game::layers::kLanded);
}

// Strikes `pending` enemies of the container dead in its physics step, the oldest first, as
// one area weapon's hits would.
struct Reaper final : engine::Cloneable<Reaper> {
    engine::Entity* container = nullptr;
    int pending = 0;
    double blow_ms = 0;  // time spent in the blows themselves
    void on_step() override {
        if (pending == 0) return;
        const auto t0 = std::chrono::steady_clock::now();
        // Read as the weapons read the crowd: a death leaves a null in its place.
        const std::vector<engine::Entity*>& enemies = container->child_slots();
        for (std::size_t i = 0; pending > 0 && i < enemies.size(); ++i) {
            if (!enemies[i]) continue;
            if (auto* enemy = enemies[i]->get<game::EnemyControllerBase>()) enemy->GetHurt(1e9f);
            --pending;
        }
        pending = 0;
        blow_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
    }
};

// Windows of kWindow steps, each with K kills struck either all in its first step (a burst)
// or one a step (single kills), K from kBurstSizes, or none; the ring is topped up and left to
// settle untimed between windows and the dead replaced between steps, so a window pays only for
// its own kills: the blow, the body's 0.25 s, its gem's flight under the suction, and the first
// steps of the enemy that takes the place of each (the same for a burst and single kills).
int time_bursts(engine::World& world, Crowd& crowd, long cycles,
                const std::function<void()>& top_up) {
    constexpr int kBurstSizes[] = {16, 64};
    constexpr int kWindow = 100;
    constexpr int kSettle = 10;
    auto& reaper = world.create("Reaper").add<Reaper>();
    reaper.container = crowd.container;
    struct Mode {
        int kills;
        bool burst;
        double ms = 0, blow_ms = 0;
        long windows = 0, killed = 0;
    };
    std::vector<Mode> modes{{0, false}};
    for (int k : kBurstSizes) {
        modes.push_back({k, true});
        modes.push_back({k, false});
    }
    game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    for (long c = 0; c < cycles; ++c) {
        for (Mode& m : modes) {
            top_up();
            for (int i = 0; i < kSettle; ++i) world.frame(engine::RealSeconds{0.02f});
            const int kills0 = box->stats.kills;
            const double blow0 = reaper.blow_ms;
            for (int i = 0; i < kWindow; ++i) {
                if (m.burst) {
                    reaper.pending = i == 0 ? m.kills : 0;
                } else {
                    reaper.pending = i < m.kills ? 1 : 0;
                }
                // The dead are replaced at once (untimed), so the crowd stays as it was.
                top_up();
                const auto t0 = std::chrono::steady_clock::now();
                world.frame(engine::RealSeconds{0.02f});
                m.ms +=
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
            }
            m.killed += box->stats.kills - kills0;
            m.blow_ms += reaper.blow_ms - blow0;
            ++m.windows;
        }
    }
    const double base = modes[0].ms / static_cast<double>(modes[0].windows);
    std::printf(
        "bursts: %ld windows of %d steps a mode, %zu enemies; no kill: %.3f ms a window "
        "(%ld kills by other means)\n",
        cycles, kWindow, crowd.container->children().size(), base, modes[0].killed);
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const Mode& m = modes[i];
        const double n = static_cast<double>(m.windows);
        const double kills = static_cast<double>(m.killed) / n;
        std::printf(
            "  %3d kills %s: %.1f a window; per kill %.2f us in the blow, %.2f us in all "
            "(the window less one without kills: noisy)\n",
            m.kills, m.burst ? "in one step" : "one a step ", kills,
            kills > 0 ? m.blow_ms / n / kills * 1000.0 : 0.0,
            kills > 0 ? (m.ms / n - base) / kills * 1000.0 : 0.0);
    }
    return 0;
}

// What one event costs in steps that had 1, 2-9 and 10 or more of them: the step's time less
// the mean of the steps with none, over the events. Near-equal figures mean a burst costs what
// its events cost one by one.
template <class StepT, class Count>
void print_bursts(const std::vector<StepT>& steps, Count count, const char* what) {
    struct Group {
        const char* name;
        long lo, hi;
        double ms = 0, events = 0;
        int n = 0;
    };
    Group groups[] = {{"none", 0, 0}, {"1", 1, 1}, {"2-9", 2, 9}, {"10+", 10, 1L << 40}};
    for (const StepT& s : steps) {
        const long k = count(s);
        for (Group& g : groups) {
            if (k < g.lo || k > g.hi) continue;
            g.ms += s.ms;
            g.events += static_cast<double>(k);
            ++g.n;
        }
    }
    const double base = groups[0].n ? groups[0].ms / groups[0].n : 0.0;
    std::printf("per event, %s (steps with none: %d, mean %.3f ms):", what, groups[0].n, base);
    for (std::size_t i = 1; i < std::size(groups); ++i) {
        const Group& g = groups[i];
        if (g.n == 0 || g.events == 0) {
            std::printf(" %s: no steps;", g.name);
            continue;
        }
        std::printf(" %s: %d steps, %.1f us;", g.name, g.n,
                    (g.ms - base * g.n) / g.events * 1000.0);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const long measured = argc > 1 ? std::atol(argv[1]) : 1500;
    const std::size_t target = argc > 2 ? static_cast<std::size_t>(std::atol(argv[2])) : 3000;
    const int night = argc > 3 ? std::atoi(argv[3]) : 14;
    // A fixed copy of the content keeps figures comparable while the shipped one is tuned.
    const std::string content = argc > 4 ? argv[4] : game::default_content_dir();
    if (measured < 1) {
        std::fprintf(stderr, "usage: bench_weapons [STEPS] [ENEMIES] [NIGHT] [CONTENT_DIR]\n");
        return 2;
    }

    engine::HeadlessServices services;
    bench::SilentAudio audio;
    game::GameStack stack(services.services(), &audio, 1);
    if (!bench::open_night(stack, services, content, night, "bench_weapons")) return 1;
    engine::World& world = stack.world();
    engine::PhysicsWorld* physics = &stack.physics();
    engine::Entity* home = world.find("EnemyHome");
    auto* spawner = home ? home->get<game::EnemyHome>() : nullptr;
    game::PlayerController* player = game::PlayerController::palyer;
    engine::Entity* panel = world.find_with_tag("LevelUpPanel");
    auto* offer = panel ? panel->get<game::LevelUpController>() : nullptr;
    // The run waits paused on its opening offer; its first step starts the run state.
    if (offer) {
        for (const auto& b : offer->skillButton) {
            if (b && b->accepts_pointer() && b->click()) break;
        }
    }
    world.frame(engine::RealSeconds{0.02f});
    game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    if (!spawner || !box || box->enemysTransform.empty() || !box->enemysTransform[0] || !player ||
        !offer) {
        std::fprintf(stderr, "bench_weapons: FirstScene lacks%s%s%s%s\n",
                     spawner ? "" : " the spawner", box ? "" : " the run state with its enemies",
                     player ? "" : " the player", offer ? "" : " the level-up offer");
        return 1;
    }

    Crowd crowd;
    crowd.container = box->enemysTransform[0].get();
    for (engine::TemplateRef t : spawner->enemyTemplates) {
        if (t) crowd.kinds.push_back(t);
    }
    if (spawner->enemyBat) crowd.kinds.push_back(spawner->enemyBat);
    for (engine::TemplateRef t : spawner->shootEnemyTemplates) {
        if (t) crowd.ranged.push_back(t);
    }
    if (crowd.kinds.empty()) {
        std::fprintf(stderr, "bench_weapons: the spawner has no enemy templates\n");
        return 1;
    }
    // The templates are already dressed for the night; the waves are not wanted.
    world.destroy(*home);

    std::mt19937 rng(7);
    if (const char* bursts = std::getenv("BENCH_BURSTS")) {
        // Only the reaper kills: the opening card's weapon is stopped, every gem flies in.
        player->stop_all_routines();
        offer->GlobalSuctionADCallBack();
        auto top_up = [&] {
            audio.tick();
            services.main_thread.drain();
            keep_ring(world, crowd, rng, target);
        };
        for (int i = 0; i < 250; ++i) {
            top_up();
            world.frame(engine::RealSeconds{0.02f});
        }
        return time_bursts(world, crowd, std::max(1L, std::atol(bursts)), top_up);
    }

    // Every weapon to its top level, as repeated picks of its card would take it.
    for (int no = 0; no < kWeapons; ++no) {
        player->SkillAndBuffUp(no, 0);
        for (int level = 1; level <= kTopLevel; ++level) player->SkillAndBuffUp(no, level);
    }
    // The global-suction reward: every gem flies in (else gems of the ring's kills pile up
    // without end) and level-ups heal instead of offering cards that would change the load.
    offer->GlobalSuctionADCallBack();

    auto one_step = [&] {
        audio.tick();
        services.main_thread.drain();
        if (offer->is_open()) {
            for (const auto& b : offer->skillButton) {
                if (b && b->accepts_pointer() && b->click()) break;
            }
        }
        keep_ring(world, crowd, rng, target);
    };

    // Warm-up: at least 15 s, then until two consecutive 5-s windows of projectile counts
    // agree within 3 % (at most 120 s).
    constexpr long kWindow = 250;
    long warm = 0;
    double previous_window = -1.0, window_sum = 0.0;
    for (; warm < 6000; ++warm) {
        one_step();
        world.frame(engine::RealSeconds{0.02f});
        window_sum += static_cast<double>(projectiles(*physics));
        if ((warm + 1) % kWindow != 0) continue;
        const double mean = window_sum / kWindow;
        window_sum = 0.0;
        const bool settled =
            previous_window > 0.0 && std::abs(mean - previous_window) <= 0.03 * previous_window;
        previous_window = mean;
        if (warm + 1 >= 750 && settled) {
            ++warm;
            break;
        }
    }
    if (world.time_scale() == 0.0f) {
        std::fprintf(stderr, "bench_weapons: the run is paused after the warm-up\n");
        return 1;
    }

    struct Step {
        double ms;
        std::size_t allocations;
        std::uint64_t created;
        std::size_t enemies;
        std::size_t projectiles;
        int kills;
        long hits;
        long gems;
        long levels;
        std::uint64_t resumed;  // routines resumed
        double start_s;         // the steady clock at its start, for `perf script --time`
    };
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(measured));
    const std::size_t spawned0 = crowd.spawned, moved0 = crowd.moved;
    const game::RunStats stats0 = box->stats;
    HitCounter counter;
    stack.context().set_events(&counter);
    const char* sites = std::getenv("BENCH_HEAP_SITES");
    for (long i = 0; i < measured; ++i) {
        one_step();
        // Counted without closing the list up, which the game's step never does.
        const std::size_t enemies = crowd.container->child_count();
        const std::uint64_t created0 = world.created_count();
        const int kills0 = box->stats.kills;
        const long hits0 = counter.hits, gems0 = counter.gems, levels0 = counter.levels;
        const std::uint64_t resumed0 = world.scheduler().resumed_count();
        const std::size_t a0 = bench::heap_allocations();
        if (sites) bench::record_heap_sites(true);
        const auto t0 = std::chrono::steady_clock::now();
        world.frame(engine::RealSeconds{0.02f});  // exactly one fixed step
        const auto t1 = std::chrono::steady_clock::now();
        bench::record_heap_sites(false);
        steps.push_back(Step{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                             bench::heap_allocations() - a0, world.created_count() - created0,
                             enemies, projectiles(*physics), box->stats.kills - kills0,
                             counter.hits - hits0, counter.gems - gems0, counter.levels - levels0,
                             world.scheduler().resumed_count() - resumed0,
                             std::chrono::duration<double>(t0.time_since_epoch()).count()});
    }
    bench::record_heap_sites(false);

    std::vector<double> ms;
    double allocations = 0, created = 0, enemies = 0, shots = 0;
    std::size_t min_enemies = steps[0].enemies, min_shots = steps[0].projectiles,
                max_shots = steps[0].projectiles;
    std::size_t quiet = 0, quiet_allocations = 0;
    for (const Step& s : steps) {
        ms.push_back(s.ms);
        allocations += static_cast<double>(s.allocations);
        created += static_cast<double>(s.created);
        enemies += static_cast<double>(s.enemies);
        shots += static_cast<double>(s.projectiles);
        min_enemies = std::min(min_enemies, s.enemies);
        min_shots = std::min(min_shots, s.projectiles);
        max_shots = std::max(max_shots, s.projectiles);
        if (s.created == 0) {
            ++quiet;
            quiet_allocations += s.allocations;
        }
    }
    const double n = static_cast<double>(steps.size());
    // Allocations per step against entities created per step, least squares: the slope is
    // what one created entity costs, the intercept what a step costs besides them.
    double sxx = 0, sxy = 0;
    for (const Step& s : steps) {
        const double dx = static_cast<double>(s.created) - created / n;
        sxx += dx * dx;
        sxy += dx * (static_cast<double>(s.allocations) - allocations / n);
    }
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    const double intercept = allocations / n - slope * created / n;

    double total_ms = 0;
    for (double v : ms) total_ms += v;
    std::printf(
        "night %d, %zu enemies wanted, all %d weapons at level %d; warm-up %ld steps, "
        "measured %zu steps\n",
        night, target, kWeapons, kTopLevel, warm, steps.size());
    std::printf("fixed step: p50 %.3f ms, p99 %.3f ms, max %.3f ms, mean %.3f ms\n",
                bench::percentile(ms, 0.5), bench::percentile(ms, 0.99), bench::percentile(ms, 1.0),
                total_ms / n);
    std::printf("live enemies: mean %.0f, min %zu; projectiles: mean %.0f, min %zu, max %zu\n",
                enemies / n, min_enemies, shots / n, min_shots, max_shots);
    std::printf(
        "at the end: %zu live entities; shapes on layers enemy %zu, weapon %zu, landed "
        "%zu, gem %zu, enemy bullet %zu, out of play %zu\n",
        world.entity_count(), physics->layer_shape_count(game::layers::kEnemy),
        physics->layer_shape_count(game::layers::kWeapon),
        physics->layer_shape_count(game::layers::kLanded),
        physics->layer_shape_count(game::layers::kGem),
        physics->layer_shape_count(game::layers::kEnemyBullet),
        physics->layer_shape_count(game::layers::kOutOfPlay));
    // What the slowest 1 % of steps had to do, against the average step.
    const double p99 = bench::percentile(ms, 0.99);
    struct Load {
        double steps = 0, created = 0, kills = 0, hits = 0, gems = 0, resumed = 0, shots = 0;
        void add(const Step& s) {
            ++steps;
            created += static_cast<double>(s.created);
            kills += s.kills;
            hits += static_cast<double>(s.hits);
            gems += static_cast<double>(s.gems);
            resumed += static_cast<double>(s.resumed);
            shots += static_cast<double>(s.projectiles);
        }
    };
    Load slow, all;
    for (const Step& s : steps) {
        all.add(s);
        if (s.ms >= p99) slow.add(s);
    }
    if (slow.steps > 0) {
        std::printf(
            "slowest 1 %% (%.0f steps) against all, per step: entities created %.1f / %.1f, "
            "kills %.1f / %.1f, hits %.1f / %.1f, gems collected %.1f / %.1f, routines resumed "
            "%.0f / %.0f, live projectiles %.1f / %.1f\n",
            slow.steps, slow.created / slow.steps, all.created / n, slow.kills / slow.steps,
            all.kills / n, slow.hits / slow.steps, all.hits / n, slow.gems / slow.steps,
            all.gems / n, slow.resumed / slow.steps, all.resumed / n, slow.shots / slow.steps,
            all.shots / n);
    }
    // One line a step, for splitting a profile into the slow steps and the rest.
    if (const char* path = std::getenv("BENCH_STEP_LOG")) {
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "step start_s ms kills hits gems levels created projectiles resumed\n");
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const Step& s = steps[i];
                std::fprintf(f, "%zu %.6f %.4f %d %ld %ld %ld %llu %zu %llu\n", i, s.start_s, s.ms,
                             s.kills, s.hits, s.gems, s.levels,
                             static_cast<unsigned long long>(s.created), s.projectiles,
                             static_cast<unsigned long long>(s.resumed));
            }
            std::fclose(f);
        }
    }
    {
        // What a death costs: step time against kills, least squares.
        double sk = 0, sm = 0, skk = 0, skm = 0;
        for (const Step& s : steps) {
            sk += s.kills;
            sm += s.ms;
            skk += static_cast<double>(s.kills) * s.kills;
            skm += s.kills * s.ms;
        }
        const double det = n * skk - sk * sk;
        if (det > 0) {
            const double per_kill = (n * skm - sk * sm) / det;
            std::printf("step time fitted to kills: %.1f us per kill + %.3f ms per step\n",
                        per_kill * 1000.0, (sm - per_kill * sk) / n);
        }
    }
    {
        // The five slowest steps and what happened in them: a spike is rarely the weapons.
        std::vector<std::size_t> order(steps.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        const std::size_t top = std::min<std::size_t>(5, order.size());
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top),
                          order.end(),
                          [&](std::size_t a, std::size_t b) { return steps[a].ms > steps[b].ms; });
        // The start is on the steady clock, which `perf record -k mono` also uses.
        std::printf("slowest steps (gems collected, level-ups, hits, kills, entities made):\n");
        for (std::size_t k = 0; k < top; ++k) {
            const Step& s = steps[order[k]];
            std::printf("  #%zu %.3f ms: %ld, %ld, %ld, %d, %llu (from %.6f s)\n", order[k], s.ms,
                        s.gems, s.levels, s.hits, s.kills,
                        static_cast<unsigned long long>(s.created), s.start_s);
        }
    }
    print_bursts(
        steps, [](const Step& s) { return static_cast<long>(s.kills); }, "kills");
    print_bursts(
        steps, [](const Step& s) { return s.gems; }, "gems collected");
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].ms > steps[slowest].ms) slowest = i;
    }
    std::printf(
        "slowest step: #%zu of the measured, %.3f ms, %llu entities created, %d kills, "
        "%zu allocations\n",
        slowest, steps[slowest].ms, static_cast<unsigned long long>(steps[slowest].created),
        steps[slowest].kills, steps[slowest].allocations);
    std::printf("kills %d; damage per weapon:", box->stats.kills - stats0.kills);
    for (std::size_t w = 0; w < stats0.damage.size(); ++w) {
        std::printf(" %zu:%.0f", w, box->stats.damage[w] - stats0.damage[w]);
    }
    std::printf("\n");
    std::printf("voices playing at the end: %zu\n", audio.playing_count());
    std::printf("bench outside the steps: %zu enemies spawned, %zu put back in the ring\n",
                crowd.spawned - spawned0, crowd.moved - moved0);
    std::printf(
        "entities created: %.2f per step; allocations: %.2f per step, %.2f per created "
        "entity\n",
        created / n, allocations / n, created > 0 ? allocations / created : 0.0);
    std::printf(
        "allocations fitted to creations: %.2f per created entity + %.2f per step; "
        "%zu steps created nothing (%.2f allocations each)\n",
        slope, intercept, quiet,
        quiet ? static_cast<double>(quiet_allocations) / static_cast<double>(quiet) : 0.0);
    if (sites) bench::print_heap_sites(stdout, std::atoi(sites));
    // Past the warm-up the crowd, its projectiles and its gems have peaked: a measured step
    // that allocates is a regression, and the run fails so that it cannot pass unnoticed.
    std::size_t allocating = 0, total = 0;
    for (const Step& s : steps) {
        allocating += s.allocations > 0;
        total += s.allocations;
    }
    if (allocating > 0) {
        std::printf("FAIL: %zu of the %zu measured steps allocated (%zu allocations in all)\n",
                    allocating, steps.size(), total);
        return 1;
    }
    std::printf("no measured step allocated\n");
    return 0;
}
