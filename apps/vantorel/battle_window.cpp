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
#include "event_log.h"
#include "game/levelup/level_up_controller.h"
#include "offer_hand.h"
#include "simulation.h"

#ifdef VANTOREL_COUNT_ALLOCS
#include "heap_counter.h"
#endif

namespace battle {
namespace {

int mode_of(const std::string& screen) {
    if (screen == "EndlessScene") return 1;
    if (screen == "BossScene") return 2;
    return 0;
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
        allocs_.reserve(static_cast<std::size_t>(frames));
    }
    void before_frame(const engine::SdlApp& window) {
        const std::size_t now = allocations();
        if (frames_++ > 0) {
            sprites_.push_back(static_cast<double>(window.sprites_drawn()));
            quads_.push_back(static_cast<double>(window.quads_drawn()));
            area_.push_back(window.quad_area());
            allocs_.push_back(static_cast<double>(now - last_));
        }
        last_ = now;
    }
    // "sprites S quads Q quad_side L draw_p50 X draw_p99 Y allocs A" (allocs only when
    // counted): means,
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
                      "sprites %ld quads %ld quad_side %.0f draw_p50 %.2f draw_p99 %.2f",
                      static_cast<long>(mean(sprites_) + 0.5),
                      static_cast<long>(mean(quads_) + 0.5), side, at(0.5), at(0.99));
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
    std::vector<double> sprites_, quads_, area_, allocs_;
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
    engine::DesktopServices& desktop = session->desktop();
    engine::AudioOutput* audio = session->audio();
    game::reset_process_statics();
    const std::uint64_t seed = o.seed >= 0 ? static_cast<std::uint64_t>(o.seed)
                                           : static_cast<std::uint64_t>(SDL_GetTicks64());
    game::GameStack stack(desktop.services(), audio, seed);
    stack.context().invulnerable = o.invulnerable;
    stack.context().effectsOff = o.effects_off;
    std::string error;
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
    stack.world().load_screen_now(screen);
    if (!o.show.empty()) {
        engine::World& world = stack.world();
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
        game::apply_saved_sound(stack.world());
        game::RewardAdScript::InitAds(stack.world());
        game::RewardAdScript::LoadRewardAD(stack.world());
    }
    // The sim's hand on the offer, with its own (silent) log; it presses no extras, so it only
    // asks the ads whether a video plays.
    sim::Options hand_options;
    sim::EventLog hand_log(stack.world(), nullptr);
    sim::AdWatch hand_ads(desktop.services().ads);
    sim::OfferHand hand(hand_options, hand_log, hand_ads);
    auto answer_offer = [&world = stack.world(), &hand] {
        engine::Entity* panel = world.find_with_tag("LevelUpPanel");
        auto* offer = panel ? panel->get<game::LevelUpController>() : nullptr;
        if (offer) hand.play(*offer);
    };
    if (o.auto_cards)
        session->window().before_each_frame([&](engine::RealSeconds) { answer_offer(); });
    // Frames with an offer open step nothing, so the skip counts game time, not frames; a
    // skip without auto-cards would wait on the first offer for ever.
    const double skip_until = stack.world().game_time() + (o.auto_cards ? o.skip_seconds : 0);
    while (stack.world().game_time() < skip_until) {
        answer_offer();
        stack.world().frame(engine::RealSeconds{0.02f});  // exactly one fixed step
    }
    FrameCounts counts(o.frames);
    if (o.report_frame_times) {
        session->window().before_each_frame(
            [&counts, &window = session->window()](engine::RealSeconds) {
                counts.before_frame(window);
            });
    }
    const int run_status = session->run(stack.world());
    if (o.report_frame_times) session->print_frame_times(counts.detail(session->window()));
    return run_status;
}

}  // namespace battle
