/*
 * Paints a world with SDL's software renderer into a plain memory surface and returns the pixels
 * as a Frame. The constructor stops at the first failure and leaves the reason in error_, so
 * callers check error() before using text() or measure(). render() draws the world, then the UI,
 * and copies the surface out, while measure() gives layout checks the same text renderer that does
 * the drawing.
 */
#include "offscreen.h"

#include <SDL_ttf.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/sdl/font_locator.h"
#include "engine/ui/ui_rect.h"
#include "game/content/battle_content.h"

namespace ui_audit {

Offscreen::Offscreen(const std::string& content_dir) {
    const int w = static_cast<int>(engine::Canvas::kReferenceSize.x);
    const int h = static_cast<int>(engine::Canvas::kReferenceSize.y);
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf: ") + TTF_GetError();
        return;
    }
    font_path_ = engine::locate_cjk_font("");
    if (font_path_.empty()) {
        error_ = "no font for Chinese text (fontconfig found none)";
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
        error_ = std::string("software renderer: ") + SDL_GetError();
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    text_ = std::make_unique<engine::TextRenderer>(renderer_, font_path_);
    // Glyphs inside sprites, painted as the window paints them.
    sprites_ = std::make_unique<engine::SpriteCache>(
        renderer_, [path = font_path_](const std::string& utf8, int size) {
            SDL_Surface* s = nullptr;
            if (TTF_Font* f = TTF_OpenFont(path.c_str(), size)) {
                s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
                TTF_CloseFont(f);
            }
            return s;
        });
    std::ifstream in(content_dir + "/sprites.json");
    std::stringstream file;
    file << in.rdbuf();
    auto art = engine::parse_sprite_file(file.str(), error_);
    if (!art) {
        error_ = content_dir + "/sprites.json: " + error_;
        return;
    }
    sprites_->add(std::move(*art));
    painter_ = std::make_unique<engine::ScenePainter>(renderer_, *sprites_, *text_);
}

// The painter was built on the sprites and text, and those on the renderer, so each goes before
// what it was built on. TTF_Quit comes last, and is skipped if TTF_Init failed.
Offscreen::~Offscreen() {
    painter_.reset();
    sprites_.reset();
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (TTF_WasInit()) TTF_Quit();
}

Frame Offscreen::render(engine::World& w) {
    Frame f;
    if (!painter_) return f;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->draw_world(w);
    painter_->draw_ui(w);
    // SDL may batch draw calls, so they are flushed before the surface's memory is read.
    SDL_RenderFlush(renderer_);
    f.width = surface_->w;
    f.height = surface_->h;
    f.pixels.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
    // Copied row by row, as the surface's pitch may exceed width * 4 bytes while the Frame is
    // tightly packed.
    for (int y = 0; y < f.height; ++y) {
        std::memcpy(&f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width)],
                    static_cast<const char*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<std::size_t>(f.width) * 4);
    }
    return f;
}

// Built on the first call and kept until exit, so a text scale set by one test stays for the next
// unless reset.
Offscreen& shared_offscreen() {
    static Offscreen screen(game::default_content_dir());
    return screen;
}

// The returned function captures this, so it must not outlive the Offscreen.
Measure Offscreen::measure() {
    return [this](std::string_view text, int px, float max_width) {
        return text_->measure(text, px, max_width);
    };
}

}  // namespace ui_audit
