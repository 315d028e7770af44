// The sprite file (engine/sdl/sprite_art.h, docs/content.md): parsed, then every sprite small
// enough to paint quickly is painted upright, as a white silhouette mirrored, and turned.
// Glyphs come from a stand-in painter shaped like the real one (a surface about the asked
// size), so their placement runs without a font.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdl/sprite_art.h"
#include "fuzz/fuzz_check.h"

namespace {

// Painting costs width x height x 16 samples per shape (per point of a polygon); past this
// much an input's further sprites only test the parser, so one input stays within a few ms.
constexpr long kPaintBudget = 1L << 21;

long paint_cost(const engine::SpriteArt& art) {
    long per_sample = 1;
    for (const engine::SpriteShape& s : art.shapes)
        per_sample += static_cast<long>(std::max<std::size_t>(1, s.points.size()));
    return 16L * art.width * art.height * per_sample;
}

SDL_Surface* stand_in_glyph(const std::string& text, int pixel_size) {
    if (text.empty()) return nullptr;
    const int side = std::clamp(pixel_size, 1, 64);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, side, side + 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0xFFFFFFFF);
    return s;
}

void paint(const engine::SpriteArt& art, bool white, bool mirrored) {
    SDL_Surface* s = engine::rasterise(art, white, stand_in_glyph, mirrored);
    fuzz::require(s != nullptr, "a parsed sprite paints");
    fuzz::require(s->w == art.width && s->h == art.height, "a sprite paints at its size");
    SDL_FreeSurface(s);
}

void paint_turned(const engine::SpriteArt& art, float degrees) {
    SDL_Surface* s = engine::rasterise(art, false, stand_in_glyph, true, degrees);
    fuzz::require(s != nullptr, "a parsed sprite paints turned");
    const int most = static_cast<int>(std::ceil(std::hypot(art.width, art.height)));
    fuzz::require(s->w >= 1 && s->h >= 1 && s->w <= most && s->h <= most,
                  "a turned sprite paints within its turned box");
    SDL_FreeSurface(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto sprites = engine::parse_sprite_file(fuzz::text_of(data, size), error);
    if (!sprites) {
        fuzz::require(!error.empty(), "a refused sprite file says why");
        return 0;
    }
    long budget = kPaintBudget;
    for (const engine::SpriteArt& art : *sprites) {
        fuzz::require(art.width >= 1 && art.width <= 2048 && art.height >= 1 && art.height <= 2048,
                      "sizes are within 1..2048");
        fuzz::require(art.pixels_per_unit > 0, "pixels per unit are positive");
        // A turned surface is at most twice the upright one.
        const long cost = 4 * paint_cost(art);
        if (cost > budget) continue;
        budget -= cost;
        paint(art, false, false);
        paint(art, true, true);
        paint_turned(art, static_cast<float>(size % 360) + 0.5f);
    }
    return 0;
}
