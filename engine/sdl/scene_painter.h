// engine/sdl: draws the render model (sprites, trails through the main camera) and the UI
// canvases onto the logical 1080 x 1920 canvas.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/sdl/draw_batch.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"

namespace engine {

class Entity;
class RenderRegistry;

class ScenePainter {
public:
    ScenePainter(SDL_Renderer* renderer, SpriteCache& sprites, TextRenderer& text);

    void draw_world(World& world);
    void draw_ui(World& world);
    // World sprites the last draw_world copied (the culled ones not counted), for the bench.
    std::size_t sprites_drawn() const { return sprites_drawn_; }
    // Textured quads of the last draw_world and draw_ui: sprites, UI images and glyphs.
    std::size_t quads_drawn() const { return quads_drawn_; }
    // Their area in canvas pixels.
    double quad_area() const { return quad_area_; }
    // Turned sprites drawn from turned textures of their own (SpriteCache::turned) rather than
    // turned at each draw: on for the software renderer.
    bool turned_textures() const { return turned_textures_; }
    void set_turned_textures(bool on) { turned_textures_ = on; }
    // Draws regrouped by texture where that leaves the picture as it is (DrawBatch): on for GPU
    // renderers, which draw each run of one texture as one call.
    bool regrouping() const { return batch_.regrouping(); }
    void set_regrouping(bool on) { batch_.set_regrouping(on); }
    // The UI's fills and small images drawn from the glyph pages (TextRenderer::white_block,
    // add_image), so that a slot's icon, chip and level join the glyphs' runs: on with
    // regrouping; the software renderer fills quicker than it copies.
    bool ui_on_pages() const { return ui_on_pages_; }
    void set_ui_on_pages(bool on) { ui_on_pages_ = on; }
    // Runs of one texture the last draw_world and draw_ui handed to SDL: a GPU's draw calls.
    std::size_t runs_drawn() const { return runs_drawn_; }
    // Large upright art whose ink is a band round a hole (SpriteCache::Entry::hole) drawn as
    // that band of textured triangles, so the hole's pixels are not blended for nothing: on
    // for GPU renderers; the software renderer copies a quad quicker than it draws triangles.
    bool bands() const { return bands_; }
    void set_bands(bool on) { bands_ = on; }
    // Sprites the last draw_world drew that way.
    std::size_t bands_drawn() const { return bands_drawn_; }

    // Filled rounded rectangle in canvas pixels (also for overlays).
    static void fill_rounded(SDL_Renderer* r, SDL_FRect rect, float radius, SDL_Color c);

private:
    void draw_ui_entity(const Entity& e, World& world);
    // The sprite's place on a glyph page, or null to draw it from its own texture.
    const TextRenderer::PageImage* page_image(const std::string& sprite);
    // The art's band in `dst`; false when its outer edge would leave the texture.
    bool draw_band(SDL_Texture* t, const SpriteCache::Entry& art, const SDL_FRect& dst,
                   SDL_Color tint);

    SDL_Renderer* renderer_;
    SpriteCache& sprites_;
    TextRenderer& text_;
    DrawBatch batch_;
    // How far into that registry's expected_sprites the art is made.
    const RenderRegistry* prepared_for_ = nullptr;
    std::size_t prepared_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t sprites_drawn_ = 0;
    std::size_t quads_drawn_ = 0;
    double quad_area_ = 0.0;
    std::size_t runs_drawn_ = 0;
    std::size_t bands_drawn_ = 0;
    bool turned_textures_ = false;
    bool bands_ = false;
    bool ui_on_pages_ = false;
};

}  // namespace engine
