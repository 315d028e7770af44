// engine/sdl: sprites described as shapes and glyphs, rasterised once into textures.
//
// A sprite file is one JSON object: name -> {"size": [w, h], "pixels_per_unit": p,
// "shapes": [...]} where each shape is one of
//   {"rect": [x, y, w, h], "color": "#rrggbb[aa]", "corner": r}
//   {"circle": [cx, cy, r], "color": ...}
//   {"ring": [cx, cy, r, thickness], "color": ...}
//   {"polygon": [[x, y], ...], "color": ...}
//   {"glyph": "剑", "center": [cx, cy], "size": px, "color": ...}
// in texture pixels, y down, painted in order. Each sprite also gets a white silhouette
// (same alpha, all white) for hit flashes. Anti-aliasing is 4 x 4 supersampling. Facing the
// other way, a sprite's shapes are mirrored but its glyphs are not: a character moves to the
// mirrored place and still reads the right way round.
#pragma once

#include <SDL.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct SpriteShape {
    enum class Kind { Rect, Circle, Ring, Polygon, Glyph };
    Kind kind = Kind::Rect;
    Color color;
    std::vector<float> v;      // numbers as listed for the kind
    std::vector<Vec2> points;  // polygon
    std::string text;          // glyph
};

struct SpriteArt {
    std::string name;
    int width = 0;
    int height = 0;
    float pixels_per_unit = 100.0f;
    std::vector<SpriteShape> shapes;
};

// Parses a whole sprite file; on bad content returns nullopt and names the sprite and field.
std::optional<std::vector<SpriteArt>> parse_sprite_file(const std::string& json_text,
                                                        std::string& error);
// "#rrggbb" or "#rrggbbaa".
std::optional<Color> parse_color(const std::string& text);

// Renders a glyph as an ARGB surface at a pixel size (white), or nullptr.
using GlyphPainter = std::function<SDL_Surface*(const std::string& utf8, int pixel_size)>;

// Paints the art into a new ARGB8888 surface; `white` paints the silhouette, `mirrored` the
// art facing the other way, `degrees` the art (mirrored first) turned clockwise on screen about
// its centre, as SDL_RenderCopyEx turns it, in a surface as large as its bounding box, centred.
SDL_Surface* rasterise(const SpriteArt& art, bool white, const GlyphPainter& glyphs,
                       bool mirrored = false, float degrees = 0.0f);

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, GlyphPainter glyphs);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    void add(std::vector<SpriteArt> art);
    bool has(const std::string& name) const { return art_.count(name) != 0; }
    // The texture (made on first use) and the sprite's size in world units. An unknown name
    // gets a magenta square, so a missing sprite shows instead of vanishing. `mirrored` asks
    // for the sprite facing the other way, in textures of its own (an unknown name's square
    // has the upright ones with `flip` set, to be drawn flipped left-right).
    struct Entry {
        SDL_Texture* normal = nullptr;
        SDL_Texture* white = nullptr;
        Vec2 world_size{1.0f, 1.0f};
        bool flip = false;
        // Art whose ink is a band around its centre (a ring): texel radii from that centre,
        // kInkMargin texels clear of the ink on both sides, between which every texel with
        // any alpha lies; 0 and 0 for art without a hole worth drawing round.
        float hole = 0.0f, reach = 0.0f;
    };
    // Linear filtering reads texels whose centres lie up to sqrt 2 texels from a sample.
    static constexpr float kInkMargin = 2.0f;
    const Entry& get(const std::string& name, bool mirrored = false);
    // The upright art as its texture was made from, in a new surface; null without art.
    SDL_Surface* raster(const std::string& name) const;

    // The sprite turned `degrees` clockwise on screen (after `mirrored`), at the nearest of
    // kTurns angles, for renderers that rotate every pixel of every turned copy (the software
    // one): its own texture, rasterised from the shapes on first use, as large as the turned
    // art's bounding box and centred on the sprite's centre; `world_size` is that box. Null
    // texture for a name without art. Turned textures stay up to a byte budget, the least
    // recently asked for leaving first.
    static constexpr int kTurns = 240;  // 1.5 degrees apart
    static constexpr std::size_t kTurnedBudget = 48u << 20;
    struct Turned {
        SDL_Texture* texture = nullptr;
        Vec2 world_size{1.0f, 1.0f};
    };
    Turned turned(const std::string& name, bool mirrored, bool white, float degrees);
    // Makes every turned texture of the sprite not made yet (kTurns - 1 of them), within the
    // budget; returns how many it made.
    std::size_t make_turn(const std::string& name, bool mirrored, bool white);
    void set_turned_budget(std::size_t bytes);
    std::size_t turned_bytes() const { return turned_bytes_; }
    std::size_t turned_count() const { return turned_.size(); }
    // Turned textures rasterised so far, the ones made again after leaving counted again.
    std::size_t turned_made() const { return made_counts_.turned; }

    // What the cache has made and dropped so far, for a bench's per-frame log.
    struct Counts {
        std::size_t textures = 0;  // upright and mirrored, the art and its silhouette each
        std::size_t texture_bytes = 0;
        std::size_t turned = 0;
        std::size_t turned_bytes = 0;
        std::size_t evicted = 0;  // turned textures dropped for the budget
    };
    const Counts& counts() const { return made_counts_; }

private:
    Entry make(const SpriteArt& art, bool mirrored);
    // Drops the least recent turned textures beyond the budget, the `keep` most recent never.
    void trim_turned(std::size_t keep);

    struct TurnKey {
        const SpriteArt* art;
        bool mirrored;
        bool white;
        int step;
        auto operator<=>(const TurnKey&) const = default;
    };
    struct TurnedTexture {
        Turned turned;
        std::size_t bytes = 0;
        std::list<TurnKey>::iterator place;  // in recent_
    };
    SDL_Renderer* renderer_;
    GlyphPainter glyphs_;
    std::map<std::string, SpriteArt, std::less<>> art_;
    std::map<std::string, Entry, std::less<>> made_;
    std::map<std::string, Entry, std::less<>> mirrored_;
    std::map<TurnKey, TurnedTexture> turned_;
    std::list<TurnKey> recent_;  // most recently asked for first
    std::size_t turned_bytes_ = 0;
    std::size_t turned_budget_ = kTurnedBudget;
    Counts made_counts_;
};

}  // namespace engine
