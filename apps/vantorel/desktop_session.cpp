/*
 * Opens what a game window needs, runs a World in it and reports its frame times. open builds the
 * session step by step and gives up at the first failure, where the unique_ptr releases whatever
 * was already opened. run has to come before print_frame_times, which reads the times the window
 * recorded.
 */
#include "desktop_session.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/sdl/sprite_art.h"

namespace app {

std::unique_ptr<DesktopSession> DesktopSession::open(const engine::SdlOptions& options,
                                                     const std::string& content_dir,
                                                     const std::string& headless_hint,
                                                     int& status) {
    std::unique_ptr<DesktopSession> s(new DesktopSession(options));
    if (!s->window_.ok()) {
        std::cerr << "vantorel: " << s->window_.error() << " - run without a window with: "
                  << headless_hint << "\n";
        status = 1;
        return nullptr;
    }
    engine::DesktopOptions desktop_options;
    desktop_options.log_to_sdl = false;  // SDL's log goes to standard error already
    engine::DesktopServices& desktop = s->desktop_.emplace(desktop_options);
    s->window_.use_font(desktop.settings().font_path);
    desktop.attach(s->window_);

    const std::string sprites = content_dir + "/sprites.json";
    std::ifstream in(sprites);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto art = engine::parse_sprite_file(text.str(), error);
    if (!art) {
        std::cerr << "vantorel: " << sprites << ": " << error << "\n";
        status = 2;
        return nullptr;
    }
    s->window_.sprites().add(std::move(*art));
#ifdef VANTOREL_HAS_SDL_AUDIO
    auto bank = engine::load_sound_bank(content_dir + "/sounds.json", error);
    if (!bank) {
        std::cerr << "vantorel: " << error << "\n";
        status = 2;
        return nullptr;
    }
    s->output_.emplace(*bank, [](std::string_view line) { std::cerr << line << "\n"; });
#endif
    status = 0;
    return s;
}

int DesktopSession::run(engine::World& world) {
    const int status = window_.run(world);
    if (!window_.screenshot_error().empty()) {
        std::cerr << "vantorel: " << window_.screenshot_error() << "\n";
    }
    return status;
}

void DesktopSession::print_frame_times(const std::string& detail) const {
    std::vector<double> ms = window_.frame_times();
    // 130 recorded frames leave 100 to report; a run of 30 or fewer keeps them all, warm-up
    // included.
    if (ms.size() > 30) ms.erase(ms.begin(), ms.begin() + 30);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Rounds down to an index in the sorted list: with 200 frames, 0.5 * 199 picks index 99
        // and 0.99 * 199 picks 197. The list must not be empty, as size() - 1 would wrap around.
        return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf("frames %zu renderer %s %sp50 %.2f ms p99 %.2f ms\n", ms.size(),
                window_.renderer_name().c_str(), detail.empty() ? "" : (detail + " ").c_str(),
                at(0.5), at(0.99));
}

engine::AudioOutput* DesktopSession::audio() {
#ifdef VANTOREL_HAS_SDL_AUDIO
    // The session keeps ownership, so the pointer is good only while the session lives; null means
    // no output was opened.
    return output_ ? &*output_ : nullptr;
#else
    return nullptr;
#endif
}

}  // namespace app
