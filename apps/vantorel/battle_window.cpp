#include "battle_window.h"

#include <iostream>
#include <optional>

#include "desktop_session.h"
#include "engine/sdl/sdl_app.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/frontend/test_scene.h"
#include "panels.h"

namespace battle {
namespace {

int mode_of(const std::string& screen) {
    if (screen == "EndlessScene") return 1;
    if (screen == "BossScene") return 2;
    return 0;
}

}  // namespace

int run_battle_window(const BattleWindowOptions& o) {
    engine::SdlOptions so;
    so.title = "Vantorel · 夜战";
    so.renderer = o.renderer;
    so.screenshot_path = o.screenshot;
    so.frames = o.frames;
    so.pace = o.pace;
    const std::string dir = game::default_content_dir();
    int status = 0;
    auto session = app::DesktopSession::open(so, dir, "vantorel-sim", status);
    if (!session) return status;
    engine::DesktopServices& desktop = session->desktop();
    engine::AudioOutput* audio = session->audio();
    game::reset_process_statics();
    game::GameStack stack(desktop.services(), audio, static_cast<std::uint64_t>(SDL_GetTicks64()));
    std::string error;
    if (!game::register_screens(stack, dir, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    const std::string screen =
        !o.screen.empty() ? o.screen : o.night >= 0 ? game::kFirstScene : game::kBootScene;
    if (!stack.world().has_screen(screen)) {
        std::cerr << "vantorel: no screen named '" << screen << "'\n";
        return 2;
    }
    game::GlobalToolBox::gameMode = mode_of(screen);
    const int saved = desktop.preferences().get_int(game::keys::kNightLevel);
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
    const int run_status = session->run(stack.world());
    if (o.report_frame_times) session->print_frame_times();
    return run_status;
}

}  // namespace battle
