// engine/sdl: the painter's draws, handed to SDL regrouped so that draws of one texture follow
// each other.
//
// Purpose: SDL's GPU renderers send a run of draws of one texture (or of untextured fills and
// triangles) as one call, and on Mesa's OpenGL every further call costs 15-20 us; the night-14
// battle drew about 80 runs a frame in the painter's order. A draw moves back to join the
// latest run of its texture when it overlaps no draw handed over between, so every pixel still
// gets its draws in the painter's order: the picture is the same, texel for texel.
// Limitations: overlap is judged by bounding boxes (a turned copy's whole turned box), so
// near misses stay apart; a draw looks back over at most kLookback runs. Outlines (line
// strips) never join a run. Nothing is drawn before flush(). A blended draw at alpha 0 is
// left out.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class DrawBatch {
public:
    explicit DrawBatch(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Off: every draw goes to SDL as it comes.
    void set_regrouping(bool on) { regrouping_ = on; }
    bool regrouping() const { return regrouping_; }

    // A copy of `src` (the whole texture when null) into `dst`, colour and alpha modulated.
    void copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color tint);
    // The same, turned `degrees` clockwise about the centre of `dst` and flipped.
    void copy_turned(SDL_Texture* t, const SDL_FRect& dst, double degrees, SDL_RendererFlip flip,
                     SDL_Color tint);
    // Blended; untextured, or a copy of the fill image when one is set.
    void fill(const SDL_FRect& rect, SDL_Color c);
    // White texels (TextRenderer::white_block) that fills are copied from instead, so that on a
    // GPU they join the runs of the glyphs on the same page; null texture for plain fills.
    void set_fill_image(SDL_Texture* t, const SDL_Rect& src) {
        fill_texture_ = t;
        fill_src_ = src;
    }
    void outline(const SDL_FRect& rect, SDL_Color c) { rectangle(Kind::Outline, rect, c); }
    // Untextured, or textured (blended as the texture is; the vertices' colours tint it).
    void triangles(const SDL_Vertex* vertices, int vertex_count, const int* indices,
                   int index_count, SDL_Texture* texture = nullptr);

    // Hands what is queued to SDL.
    void flush();

    // Runs handed to SDL so far, each a change of texture (or between textured and untextured,
    // or an outline): what a GPU renderer draws as separate calls.
    std::size_t runs() const { return runs_; }

    static constexpr int kLookback = 24;

private:
    enum class Kind : std::uint8_t { Copy, Turned, Fill, Outline, Triangles };
    struct Item {
        Kind kind;
        SDL_Texture* texture;
        SDL_Color color;
        bool whole;  // no source rectangle
        SDL_Rect src;
        SDL_FRect dst;
        double degrees;
        SDL_RendererFlip flip;
        std::uint32_t first_vertex, vertices, first_index, indices;
        // Where it may cover pixels, in canvas pixels, and the cells of a coarse grid over the
        // canvas that box touches: a quick test of whether two draws may overlap.
        SDL_FRect box;
        std::uint64_t cells;
        std::int32_t next;  // in its run, -1 at the end
    };
    struct Run {
        Kind kind;
        SDL_Texture* texture;
        std::uint64_t cells;
        std::int32_t first, last;
    };

    void rectangle(Kind kind, const SDL_FRect& rect, SDL_Color c);
    void add(const Item& item);
    static bool invisible(const Item& item);
    void draw(const Item& item);
    bool overlaps(const Run& run, const Item& item) const;
    // The run an item of this kind and texture may join (untextured fills and triangles share
    // one, outlines none).
    static bool joins(const Run& run, const Item& item);
    void count_run(Kind kind, SDL_Texture* texture);

    SDL_Renderer* renderer_;
    bool regrouping_ = true;
    SDL_Texture* fill_texture_ = nullptr;
    SDL_Rect fill_src_{};
    std::vector<Item> items_;
    std::vector<Run> order_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t runs_ = 0;
    bool last_valid_ = false;
    bool last_textured_ = false;
    SDL_Texture* last_texture_ = nullptr;
};

}  // namespace engine
