#include "battle_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "engine/sdl/sdl_app.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/frontend/test_scene.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "panels.h"

#include "ad_watch.h"
#include "battle_run.h"
#include "engine/headless/headless_services.h"
#include "engine/replay/replay.h"
#include "event_log.h"
#include "game/levelup/level_up_controller.h"
#include "game/replay/battle_replay.h"
#include "offer_hand.h"
#include "replay_input.h"
#include "run_options.h"

#ifdef VANTOREL_COUNT_ALLOCS
#include <cstdlib>

#include "heap_counter.h"
#include "sdl/frame_log.h"
#endif

namespace battle {
namespace {

int mode_of(const std::string& screen) {
    if (screen == "EndlessScene") return 1;
    if (screen == "BossScene") return 2;
    return 0;
}

bool is_battle(const std::string& screen) {
    return screen == game::kFirstScene || screen == game::kBossScene ||
           screen == game::kEndlessScene;
}

// The hand's press on an open offer, when there is one.
void answer_offer(engine::World& world, sim::OfferHand& hand) {
    engine::Entity* panel = world.find_with_tag("LevelUpPanel");
    auto* offer = panel ? panel->get<game::LevelUpController>() : nullptr;
    if (offer) hand.play(*offer);
}

// A replay played in the window: the simulator's run, drawn. The store is a fresh one in
// memory with the replay's saved progress, so the player's own is never read or touched.
int play_in_window(const BattleWindowOptions& o, app::DesktopSession& session,
                   const std::string& dir) {
    engine::replay::Replay replay;
    std::string error;
    if (!sim::load_replay(o.replay_path, dir, replay, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    if (replay.frames.empty()) {
        std::cerr << "vantorel: " << o.replay_path << ": no frames to play\n";
        return 2;
    }
    if (replay.cut_short) {
        std::cerr << "vantorel: " << o.replay_path << ": cut short; playing to the cut\n";
    }
    sim::EventFile events;
    if (!o.events_path.empty() && !events.open(o.events_path, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    engine::HeadlessServices services;
    sim::AdWatch ads(services.ads);
    const game::BattleStart start = game::start_of(replay.header);
    sim::BattleRun battle(sim::services_with(services, ads), session.audio(), start.seed,
                          &replay.header);
    engine::World& world = battle.world();
    if (!battle.register_screens(dir, start.screen, error)) {
        std::cerr << "vantorel: " << o.replay_path << ": " << error << "\n";
        return 2;
    }
    // The hand presses what the file says it pressed, nothing of its own.
    const sim::Options hand_options;
    battle.hook(start, events.is_open() ? &events.stream() : nullptr, hand_options, ads);
    sim::EventLog& log = battle.log();
    sim::OfferHand& hand = battle.hand();
    sim::SampleClock samples;
    (void)battle.enter(start.screen);
    std::size_t next = 0;
    session.window().delta_from([&](engine::RealSeconds measured) {
        return next < replay.frames.size() ? replay.frames[next].delta : measured;
    });
    bool misfit = false;
    session.window().before_each_frame([&](engine::RealSeconds) {
        services.main_thread.drain();
        // The window's own input is not the run's.
        world.input().end_frame();
        if (next >= replay.frames.size() || misfit) return;
        if (!sim::play_frame(replay.frames[next], world, hand, error)) {
            std::cerr << "vantorel: " << o.replay_path << ": " << error << "\n";
            misfit = true;
            world.request_quit();
        }
        samples.tick(log);
        if (++next == replay.frames.size()) world.request_quit();
    });
    const int status = session.run(world);
    battle.unhook();
    if (const std::error_code ec = events.close()) {
        std::cerr << "vantorel: " << o.events_path << ": cannot be written (" << ec.message()
                  << ")\n";
        return 2;
    }
    return misfit ? 2 : status;
}

// What the bench reads beside the frame times: the world sprites and all textured quads
// drawn, the drawing part of the frames and, in the bench build, the heap allocations of each
// frame, from the frame before each one starts.
class FrameCounts {
public:
    // Room for `frames`, so keeping the counts allocates nothing per frame.
    explicit FrameCounts(long frames) {
        sprites_.reserve(static_cast<std::size_t>(frames));
        quads_.reserve(static_cast<std::size_t>(frames));
        area_.reserve(static_cast<std::size_t>(frames));
        runs_.reserve(static_cast<std::size_t>(frames));
        allocs_.reserve(static_cast<std::size_t>(frames));
    }
    void before_frame(const engine::SdlApp& window) {
        const std::size_t now = allocations();
        if (frames_++ > 0) {
            sprites_.push_back(static_cast<double>(window.sprites_drawn()));
            quads_.push_back(static_cast<double>(window.quads_drawn()));
            area_.push_back(window.quad_area());
            runs_.push_back(static_cast<double>(window.runs_drawn()));
            allocs_.push_back(static_cast<double>(now - last_));
        }
        last_ = now;
    }
    // "sprites S quads Q quad_side L runs R draw_p50 X draw_p99 Y allocs A" (allocs only when
    // counted): means (runs: of one texture, a GPU's draw calls),
    // and the draw time's quantiles in ms, over the frames after the first 30, as the frame
    // times.
    std::string detail(const engine::SdlApp& window) const {
        std::vector<double> draw = window.draw_times();
        draw.erase(draw.begin(),
                   draw.begin() + static_cast<long>(std::min<std::size_t>(30, draw.size())));
        std::sort(draw.begin(), draw.end());
        auto at = [&](double q) {
            return draw.empty()
                       ? 0.0
                       : draw[static_cast<std::size_t>(q * static_cast<double>(draw.size() - 1))];
        };
        // The side of a square as large as the mean quad, in canvas pixels.
        const double side = mean(quads_) > 0 ? std::sqrt(mean(area_) / mean(quads_)) : 0.0;
        char text[128];
        std::snprintf(text, sizeof text,
                      "sprites %ld quads %ld quad_side %.0f runs %.1f draw_p50 %.2f draw_p99 %.2f",
                      static_cast<long>(mean(sprites_) + 0.5),
                      static_cast<long>(mean(quads_) + 0.5), side, mean(runs_), at(0.5), at(0.99));
        std::string out = text;
#ifdef VANTOREL_COUNT_ALLOCS
        std::snprintf(text, sizeof text, " allocs %.2f", mean(allocs_));
        out += text;
#endif
        return out;
    }

private:
    static std::size_t allocations() {
#ifdef VANTOREL_COUNT_ALLOCS
        return bench::heap_allocations();
#else
        return 0;
#endif
    }
    static double mean(const std::vector<double>& v) {
        if (v.size() <= 30) return 0;
        double sum = 0;
        for (std::size_t i = 30; i < v.size(); ++i) sum += v[i];
        return sum / static_cast<double>(v.size() - 30);
    }
    std::vector<double> sprites_, quads_, area_, runs_, allocs_;
    std::size_t frames_ = 0, last_ = 0;
};

}  // namespace

int run_battle_window(const BattleWindowOptions& o) {
    engine::SdlOptions so;
    so.title = "Vantorel · 夜战";
    so.renderer = o.renderer;
    so.screenshot_path = o.screenshot;
    so.frames = o.frames;
    so.pace = o.pace;
    so.fixed_delta = o.fixed_delta;
    const std::string dir = game::default_content_dir();
    int status = 0;
    auto session = app::DesktopSession::open(so, dir, "vantorel-sim", status);
    if (!session) return status;
    if (!o.replay_path.empty()) return play_in_window(o, *session, dir);
    engine::DesktopServices& desktop = session->desktop();
    engine::AudioOutput* audio = session->audio();
    std::string error;
    const std::uint64_t content_hash = game::content_hash(dir, error);
    if (content_hash == 0) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    sim::EventFile events;
    if (!o.events_path.empty() && !events.open(o.events_path, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    game::reset_process_statics();
    const std::uint64_t seed = o.seed >= 0 ? static_cast<std::uint64_t>(o.seed)
                                           : static_cast<std::uint64_t>(SDL_GetTicks64());
    game::GameStack stack(desktop.services(), audio, seed);
    stack.context().invulnerable = o.invulnerable;
    stack.context().effectsOff = o.effects_off;
    if (!game::register_screens(stack, dir, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    const std::string screen = !o.screen.empty() ? o.screen
                               : o.night >= 0    ? game::kFirstScene
                                                 : game::kBootScene;
    if (!stack.world().has_screen(screen)) {
        std::cerr << "vantorel: no screen named '" << screen << "'\n";
        return 2;
    }
    game::GlobalToolBox::gameMode = mode_of(screen);
    const int saved = game::saved_night_level(desktop.preferences());
    game::GlobalToolBox::whichNight = o.night < 0 ? 0 : o.night - saved;
    engine::World& world = stack.world();
    // The event log of the battles, and the sim's hand on the offer, which logs what it
    // presses there; it presses no extras, so it only asks the ads whether a video plays.
    sim::EventLog log(world, events.is_open() ? &events.stream() : nullptr);
    stack.context().set_events(&log);
    sim::Options hand_options;
    sim::AdWatch hand_ads(desktop.services().ads);
    sim::OfferHand hand(hand_options, log, hand_ads);
    sim::FrameRecorder recorder(hand);
    sim::SampleClock samples;
    bool begun = false, in_battle = false;
    const std::string replay_dir =
        !o.replay_dir.empty() ? o.replay_dir : (desktop.paths().data_dir / "replays").string();
    std::uint64_t next_seed = seed;
    // Every battle is recorded from the moment its screen is built, with a seed of its own
    // (the one asked for first), so its replay starts from nothing the menus did before.
    auto battle_built = [&](const std::string& name) {
        if (recorder.is_open() && !recorder.close()) {
            desktop.log().error("replay: cannot be written in " + replay_dir);
        }
        in_battle = is_battle(name);
        if (!in_battle) return;
        const std::uint64_t battle_seed = next_seed;
        next_seed = SDL_GetTicks64() ^ (battle_seed * 0x9E3779B97F4A7C15ull);
        world.random().reseed(battle_seed);
        const game::BattleStart start{name,
                                      battle_seed,
                                      game::GlobalToolBox::gameMode,
                                      game::GlobalToolBox::whichNight,
                                      o.invulnerable,
                                      false,
                                      o.effects_off};
        std::string why;
        const std::string path = engine::replay::next_file(replay_dir, kReplaysKept, why);
        if (path.empty() || !recorder.open(path,
                                           game::battle_header(start, desktop.preferences(),
                                                               desktop.files(), content_hash),
                                           why)) {
            desktop.log().error("replay: " + why);
        }
        begun = false;
        samples = {};
    };
    world.before_screen_build(battle_built);
    // Before every frame, after the input is in: what the sim does in the same order (the
    // log's start, the hand, the once-a-second sample), then the frame goes into the replay.
    auto frame_work = [&](engine::RealSeconds dt) {
        if (!in_battle) return;
        if (!begun) {
            (void)log.begin_run();
            begun = true;
        }
        if (o.auto_cards) answer_offer(world, hand);
        samples.tick(log);
        recorder.frame(world, dt);
    };
    world.load_screen_now(screen);
    if (!o.show.empty()) {
        if (!app::show_only(world, o.show)) {
            std::cerr << "vantorel: screen '" << screen << "' has no panel '" << o.show
                      << "'; it has:";
            for (const engine::Entity* p : app::panels_of(world)) std::cerr << ' ' << p->name();
            std::cerr << " (or none)\n";
            return 2;
        }
        // Every frame, before the game's: what the screen opens by itself (the first offer)
        // is closed again before it is drawn.
        session->window().before_each_frame(
            [&world, show = o.show](engine::RealSeconds) { app::show_only(world, show); });
    }
    if (screen != game::kBootScene) {
        // What the boot screen would have done, but the usage ping, which counts launches of
        // the game from its start: the SDK up and the first video loaded.
        game::apply_saved_sound(world);
        game::RewardAdScript::InitAds(world);
        game::RewardAdScript::LoadRewardAD(world);
    }
    session->window().before_each_frame(frame_work);
    // Frames with an offer open step nothing, so the skip counts game time, not frames; a
    // skip without auto-cards would wait on the first offer for ever.
    const double skip_until = world.game_time() + (o.auto_cards ? o.skip_seconds : 0);
    while (world.game_time() < skip_until) {
        constexpr engine::RealSeconds kStep{0.02f};  // exactly one fixed step
        frame_work(kStep);
        world.frame(kStep);
    }
    FrameCounts counts(o.frames);
    if (o.report_frame_times) {
        session->window().before_each_frame(
            [&counts, &window = session->window()](engine::RealSeconds) {
                counts.before_frame(window);
            });
    }
#ifdef VANTOREL_COUNT_ALLOCS
    // BENCH_FRAME_LOG=FILE: a line per frame, for the slowest frames (bench/sdl/frame_log.h).
    std::optional<bench::FrameLog> frame_log;
    if (const char* path = std::getenv("BENCH_FRAME_LOG"); path && *path) {
        frame_log.emplace(path, o.frames);
        session->window().before_each_frame(
            [&frame_log, &window = session->window()](engine::RealSeconds) {
                frame_log->before_frame(window);
            });
    }
#endif
    const int run_status = session->run(world);
    if (o.report_frame_times) session->print_frame_times(counts.detail(session->window()));
#ifdef VANTOREL_COUNT_ALLOCS
    if (frame_log && !frame_log->write(session->window())) {
        std::cerr << "vantorel: " << std::getenv("BENCH_FRAME_LOG") << ": cannot be written\n";
    }
#endif
    stack.context().set_events(nullptr);
    if (recorder.is_open() && !recorder.close()) {
        desktop.log().error("replay: cannot be written in " + replay_dir);
    }
    if (const std::error_code ec = events.close()) {
        std::cerr << "vantorel: " << o.events_path << ": cannot be written (" << ec.message()
                  << ")\n";
        return 2;
    }
    return run_status;
}

}  // namespace battle
