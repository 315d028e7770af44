// engine/sdl: the desktop backend: an SDL2 window in portrait 9:16, drawing, input, overlays.
//
// Purpose: runs a World in real time. The reference canvas (1080 x 1920) is SDL's logical
// render size, so the window letterboxes at any shape and pointer positions arrive in canvas
// pixels. Each frame: events become engine Input (pointers, joystick, keys, text), queued
// platform callbacks are drained, the World runs, then the scene, the UI canvases and the
// overlays (joystick, toasts, whatever the app adds) are drawn and presented.
// Dependencies: SDL2, SDL_ttf, SDL_image (PNG screenshots), fontconfig, engine models.
// Limitations: one window; the software renderer has no vsync, so frames are paced by a
// sleep to the target rate unless pacing is off (benchmarks). On Linux only the display servers
// DISPLAY and WAYLAND_DISPLAY name are tried, unless SDL_VIDEODRIVER names a driver: SDL would
// otherwise settle for one that shows nothing.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/virtual_joystick.h"
#include "engine/scene/world.h"

namespace engine {

class RenderRegistry;
class UiSystem;
class TextRenderer;
class SpriteCache;
class ScenePainter;

struct SdlOptions {
    std::string title = "Vantorel";
    int width = 540;
    int height = 960;
    std::string renderer = "auto";  // auto | software | opengl
    bool pace = true;               // sleep to ~60 frames a second
    std::string font_path;          // "" = find one through fontconfig
    std::string screenshot_path;    // with frames > 0: save a PNG after that many frames
    long frames = 0;                // > 0: stop after that many frames
    // Every frame advances the world by 1/60 s, however long it took: runs of a bench then
    // play the same game whatever their frame times, as a paced window does.
    bool fixed_delta = false;
};

class SdlApp {
public:
    // Opens the window; ok() is false with error() saying why (no display, for example).
    explicit SdlApp(SdlOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    SDL_Renderer* renderer() const { return renderer_; }
    TextRenderer& text() { return *text_; }
    SpriteCache& sprites() { return *sprites_; }
    VirtualJoystick& joystick() { return joystick_; }
    const std::string& renderer_name() const { return renderer_name_; }
    const std::string& font_path() const { return font_path_; }
    // Switches to the font a setting names, when it exists (call before the first frame).
    void use_font(const std::string& configured_path);

    // The delta each frame runs with, from the one measured (a replay played in the window
    // runs its own recorded deltas).
    void delta_from(std::function<RealSeconds(RealSeconds)> f) { delta_from_ = std::move(f); }
    // Run every frame before the World's frame (drain the main-thread queue, advance toasts).
    void before_each_frame(std::function<void(RealSeconds)> f) { before_.push_back(std::move(f)); }
    // Drawn over the UI, in the order added (toasts, the ad stand-in).
    void add_overlay(std::function<void(SDL_Renderer*, RealSeconds)> f) { overlays_.push_back(std::move(f)); }
    // Gets SDL events first; returning true swallows the event (a modal overlay).
    void add_event_filter(std::function<bool(const SDL_Event&)> f) { filters_.push_back(std::move(f)); }

    // Runs until the window closes, quit() is called or the frame limit is reached.
    // Returns 0, or 3 when a requested screenshot could not be saved (see screenshot_error).
    int run(World& world);
    // "cannot save the screenshot PATH: reason" after a run that could not save it; else empty.
    const std::string& screenshot_error() const { return screenshot_error_; }
    void quit() { running_ = false; }

    // Frame times of the last run, in milliseconds (update + draw + present).
    const std::vector<double>& frame_times() const { return frame_times_; }
    // The drawing part of each of those frames: draw and present, without the world's frame.
    const std::vector<double>& draw_times() const { return draw_times_; }
    // The present alone, the last part of each draw time.
    const std::vector<double>& present_times() const { return present_times_; }
    // World sprites drawn by the last frame.
    std::size_t sprites_drawn() const;
    // Textured quads the last frame drew: world sprites, UI images and glyphs.
    std::size_t quads_drawn() const;
    // Their area in canvas pixels.
    double quad_area() const;
    // Runs of one texture the last frame's scene and UI handed to SDL: a GPU's draw calls.
    std::size_t runs_drawn() const;
    // Saves what was last drawn as a PNG; empty on success, else why not. On failure no part
    // of a file is left at path.
    std::string save_screenshot(const std::string& path);

private:
    void handle(const SDL_Event& e, World& world);
    void pointer(PointerEvent::Kind kind, int id, Vec2 canvas, World& world);
    Vec2 keys_direction() const;
    void draw(World& world);
    void draw_joystick();

    SdlOptions options_;
    std::string error_;
    std::string renderer_name_;
    std::string font_path_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<ScenePainter> painter_;
    VirtualJoystick joystick_;
    std::vector<std::function<void(RealSeconds)>> before_;
    std::function<RealSeconds(RealSeconds)> delta_from_;
    std::vector<std::function<void(SDL_Renderer*, RealSeconds)>> overlays_;
    std::vector<std::function<bool(const SDL_Event&)>> filters_;
    std::vector<double> frame_times_;
    std::vector<double> draw_times_;
    std::vector<double> present_times_;
    std::string screenshot_error_;
    RealSeconds last_delta_{};
    World* last_world_ = nullptr;
    bool running_ = false;
    bool ttf_ = false;
    bool image_ = false;
};

}  // namespace engine
