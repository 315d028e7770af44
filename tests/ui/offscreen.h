// The desktop backend's painter (scene, UI, text through SDL_ttf) drawing into a canvas-sized
// surface with SDL's software renderer: the pixels the game shows, without a window or a
// display, and the same text layout the checks measure against.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/sdl/scene_painter.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "ui_audit.h"

namespace ui_audit {

class Offscreen {
public:
    // Loads the sprites of content_dir and the font fontconfig picks for Chinese text.
    explicit Offscreen(const std::string& content_dir);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // Empty when ready; else why not.
    const std::string& error() const { return error_; }
    engine::TextRenderer& text() { return *text_; }
    engine::ScenePainter& painter() { return *painter_; }
    Frame render(engine::World& w);
    Measure measure();

private:
    std::string error_;
    std::string font_path_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::TextRenderer> text_;
    std::unique_ptr<engine::SpriteCache> sprites_;
    std::unique_ptr<engine::ScenePainter> painter_;
};

// One for the whole test binary: sprites and glyphs are rasterised once.
Offscreen& shared_offscreen();

}  // namespace ui_audit
