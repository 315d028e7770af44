#include "battle_window.h"

#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>

#include "engine/sdl/desktop/desktop_services.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "game/content/battle_content.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/global_tool_box.h"
#include "game/frontend/saved_progress.h"
#include "game/screens/first_scene.h"
#include "game/screens/game_stack.h"

#ifdef VANTOREL_HAS_SDL_AUDIO
#include "engine/sdl/audio/sdl_audio_output.h"
#include "engine/sdl/audio/sound_bank.h"
#endif

namespace battle {
namespace {

bool load_sprites(engine::SdlApp& app, const std::string& dir) {
    const std::string path = dir + "/sprites.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto art = engine::parse_sprite_file(text.str(), error);
    if (!art) {
        std::cerr << "vantorel: " << path << ": " << error << "\n";
        return false;
    }
    app.sprites().add(std::move(*art));
    return true;
}

int mode_of(const std::string& screen) {
    if (screen == "EndlessScene") return 1;
    if (screen == "BossScene") return 2;
    return 0;
}

}  // namespace

int run_battle_window(const BattleWindowOptions& o) {
    // Outlives the window it registers overlays on; made once the window is open, so that
    // without a display the player reads one line.
    std::optional<engine::DesktopServices> services;
    engine::SdlOptions so;
    so.title = "Vantorel · 夜战";
    so.renderer = o.renderer;
    so.screenshot_path = o.screenshot;
    so.frames = o.frames;
    so.pace = o.pace;
    engine::SdlApp app(so);
    if (!app.ok()) {
        std::cerr << "vantorel: " << app.error() << " - run without a window with: vantorel-sim\n";
        return 1;
    }
    const std::string dir = game::default_content_dir();
    if (!load_sprites(app, dir)) return 2;

    engine::DesktopOptions desktop_options;
    desktop_options.log_to_sdl = false;  // SDL's log goes to standard error already
    engine::DesktopServices& desktop = services.emplace(desktop_options);
    app.use_font(desktop.settings().font_path);
    desktop.attach(app);
#ifdef VANTOREL_HAS_SDL_AUDIO
    std::string sound_error;
    auto bank = engine::load_sound_bank(dir + "/sounds.json", sound_error);
    if (!bank) {
        std::cerr << "vantorel: " << sound_error << "\n";
        return 2;
    }
    engine::SdlAudioOutput output(*bank, [](std::string_view line) { std::cerr << line << "\n"; });
    engine::AudioOutput* audio = &output;
#else
    engine::AudioOutput* audio = nullptr;
#endif

    game::GameStack stack(desktop.services(), audio, static_cast<std::uint64_t>(SDL_GetTicks64()));
    std::string error;
    if (!game::register_screens(stack, dir, error)) {
        std::cerr << "vantorel: " << error << "\n";
        return 2;
    }
    if (!stack.world().has_screen(o.screen)) {
        std::cerr << "vantorel: no screen named '" << o.screen << "'\n";
        return 2;
    }
    game::GlobalToolBox::gameMode = mode_of(o.screen);
    const int saved = desktop.preferences().get_int(game::keys::kNightLevel);
    game::GlobalToolBox::whichNight = o.night < 0 ? 0 : o.night - saved;
    stack.world().load_screen_now(o.screen);
    // What the boot screen does once it exists: start the ad SDK and load the first video,
    // so that the game-over doubling can be watched.
    if (engine::Entity* box = stack.world().find("GlobalToolBox")) {
        if (auto* tool_box = box->get<game::GlobalToolBox>()) game::RewardAdScript::InitSDK(*tool_box);
    }
    game::RewardAdScript::LoadRewardAD(stack.world());
    return app.run(stack.world());
}

}  // namespace battle
