// engine/sdl: UTF-8 text through SDL_ttf with a glyph atlas.
// Each (size, code point) is rasterised once, in white, into a shared atlas page; a string
// is drawn as one textured quad per glyph with the colour applied by the GPU, so hundreds of
// changing damage numbers a second cost no new textures. An outline is a second glyph set,
// rasterised dilated (SDL_ttf's outline) and drawn under the first; when text and outline
// share one alpha (damage numbers fading), a glyph of both in their colours is drawn once
// instead. The first digit drawn at a size readies every digit and sign of it, so numbers
// that change or pop through sizes rasterise nothing later; measuring needs only metrics, so
// fitting text through many sizes rasterises nothing either. Layout breaks at '\n',
// at spaces in Latin text and between any two CJK characters when a line runs out of width,
// but never inside a number, between it and its unit (10%, 0.5秒, 3倍) or after its sign
// (-0.02, +1): a number too wide for the line overflows it. A Latin word with no space to
// break at is cut where the line ends.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/widgets.h"

namespace engine {

class DrawBatch;

// A line of laid-out text: code points [begin, end) and the sum of their advances.
struct TextLine {
    std::size_t begin = 0, end = 0;
    float width = 0.0f;
};

// Breaks code points, each as wide as its advance, into lines of at most max_width (0: only
// at '\n'); see the top of this file for where breaks may fall.
void wrap_text(const std::vector<char32_t>& cps, const std::vector<float>& advances,
               float max_width, std::vector<TextLine>& lines);

class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, std::string font_path);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return !font_path_.empty(); }

    struct Box {
        SDL_FRect rect;          // window pixels; text is laid out inside it
        TextAlign align = TextAlign::Left;
        bool center_vertically = true;
        bool wrap = true;
    };
    // Draws text at a pixel size, over a ring of `outline_px` pixels in `outline` when that is
    // above 0; returns the laid-out height. The ring does not change the layout.
    float draw(std::string_view text, int pixel_size, Color color, const Box& box,
               int outline_px = 0, Color outline = {});
    // Width and height of the text laid out in max_width (0: no wrapping).
    Vec2 measure(std::string_view text, int pixel_size, float max_width = 0.0f);

    // The player's text size: draw and measure scale every pixel size (and outline) by it.
    void set_scale(float s) { scale_ = s > 0.0f ? s : 1.0f; }
    // Glyphs go through `batch` (the painter's, while it draws the UI) instead of straight to
    // SDL; null for straight.
    void set_batch(DrawBatch* batch) { batch_ = batch; }
    float scale() const { return scale_; }

    // A place on a glyph page: what is drawn from it joins the glyphs' runs on a GPU.
    struct PageImage {
        SDL_Texture* texture = nullptr;  // null when it did not fit
        SDL_Rect src{};
    };
    // White texels whose copies, colour-modded, fill as SDL_RenderFillRect does: filtered
    // sampling anywhere in `src` reads only white.
    PageImage white_block();
    // A small image (icons) copied onto a page under `key`, the border of its edge texels
    // repeated so that filtered copies look as from a texture of its own. add_image takes the
    // surface (null or too large: an empty PageImage, for this key from then on).
    const PageImage* find_image(const std::string& key) const;
    PageImage add_image(const std::string& key, SDL_Surface* made);
    // Small enough for a page: icons, and the battle's 600 x 36 bars.
    static constexpr int kMaxImageSide = 640;
    static constexpr int kMaxImageArea = 160 * 160;

    // Code points the font has no glyph for, drawn so far (tests check for tofu).
    std::size_t missing_glyphs() const { return missing_; }
    std::size_t atlas_pages() const { return pages_.size(); }
    // Glyphs rasterised so far, each (size, outline, code point) once.
    std::size_t glyphs_made() const { return made_; }
    // Glyph quads drawn since the renderer was made, for the bench.
    std::size_t quads_drawn() const { return quads_; }
    // Their area in canvas pixels, summed likewise.
    double quad_area() const { return quad_area_; }

private:
    struct Glyph {
        int page = -1;
        SDL_Rect src{};
        int min_x = 0, max_y = 0, advance = 0;
        bool made = false;  // rasterised onto a page (or found to have no ink)
    };
    struct Page {
        SDL_Texture* texture;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    };

    // An outline above 0 gives the font's glyphs dilated by that many pixels, each side.
    TTF_Font* font(int size, int outline = 0);
    // A glyph's metrics; layout needs no more, so fitting text through many sizes rasterises
    // nothing. A tone above 0 gives the glyph in two colours of tones_, over its outline,
    // untinted.
    Glyph& glyph(int size, char32_t cp, int outline = 0, int tone = 0);
    // The same, rasterised onto a page for drawing.
    const Glyph& drawn_glyph(int size, char32_t cp, int outline, int tone);
    void make_glyph(Glyph& g, int size, char32_t cp, int outline, int tone);
    // The tone of a fill and outline colour pair, 1 up; 0 when there are too many pairs.
    int tone(Color fill, Color outline);
    void draw_glyphs(int size, int outline, Color color, float top, const Box& box, int tone = 0);
    void layout(const std::vector<char32_t>& cps, int size, float max_width,
                std::vector<TextLine>& lines);
    bool place(int w, int h, int& page, SDL_Rect& at);

    int scaled(int size) const;

    SDL_Renderer* renderer_;
    DrawBatch* batch_ = nullptr;
    std::string font_path_;
    float scale_ = 1.0f;
    int page_side_ = 0;  // kPageSize, or less when the renderer takes no larger texture
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    static constexpr std::size_t kMaxTones = 64;  // colour pairs (fill, outline) as 0xRRGGBB
    std::vector<std::pair<Uint32, Uint32>> tones_;
    std::unordered_map<std::string, PageImage> images_;
    PageImage white_{};
    std::vector<char32_t> scratch_cps_;
    std::vector<float> scratch_advances_;
    std::vector<TextLine> scratch_lines_;
    std::size_t missing_ = 0;
    std::size_t made_ = 0;
    std::size_t quads_ = 0;
    double quad_area_ = 0.0;
};

}  // namespace engine
