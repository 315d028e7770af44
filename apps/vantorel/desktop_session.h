// apps/vantorel: what every window of the game opens before its World, in this order: the
// window (so that without a display the player reads one line), the desktop services, the
// sprites and the sound.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/sdl/desktop/desktop_services.h"
#include "engine/sdl/sdl_app.h"

#ifdef VANTOREL_HAS_SDL_AUDIO
#include "engine/sdl/audio/sdl_audio_output.h"
#include "engine/sdl/audio/sound_bank.h"
#endif

namespace app {

class DesktopSession {
public:
    // nullptr after printing why (no display: status 1, with `headless_hint` naming the
    // command that runs without a window; bad content: status 2).
    static std::unique_ptr<DesktopSession> open(const engine::SdlOptions& options,
                                                const std::string& content_dir,
                                                const std::string& headless_hint, int& status);

    // Runs the window until it closes; a screenshot that could not be saved is told in one
    // line on stderr (status 3).
    int run(engine::World& world);

    // "frames N renderer R <detail> p50 X ms p99 Y ms" on stdout, for the frames of the last
    // run after the first 30 (caches fill while they run); nothing without frames.
    void print_frame_times(const std::string& detail = "") const;

    engine::SdlApp& window() { return window_; }
    engine::DesktopServices& desktop() { return *desktop_; }
    engine::AudioOutput* audio();

private:
    explicit DesktopSession(const engine::SdlOptions& options) : window_(options) {}

    // The services outlive the window, which draws their overlays.
    std::optional<engine::DesktopServices> desktop_;
    engine::SdlApp window_;
#ifdef VANTOREL_HAS_SDL_AUDIO
    std::optional<engine::SdlAudioOutput> output_;
#endif
};

}  // namespace app
