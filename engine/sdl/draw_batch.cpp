/*
 * Turns every draw call into an Item with a padded bounding box, then either sends it to SDL at
 * once or queues it beside earlier draws of its texture. The public calls end in add(), which
 * links the item onto a run in order_ or opens a new run; flush() later walks the runs and passes
 * their items to draw(). Runs and items refer to each other by index into items_, and triangles by
 * offset into vertices_ and indices_, so flush() empties all four lists together. Textures are
 * held as bare pointers, so a queued one must stay alive until flush().
 */
#include "engine/sdl/draw_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// The canvas in 8 x 8 cells, one bit each.
constexpr float kCanvasW = 1080.0f, kCanvasH = 1920.0f;
constexpr int kCells = 8;

// Points off the canvas land in the nearest edge cell, so boxes that meet out there still share a
// bit. With extent 1080, v = 540 gives cell 4 and v = -20 gives cell 0.
int cell(float v, float extent) {
    return std::clamp(static_cast<int>(std::floor(v * kCells / extent)), 0, kCells - 1);
}

// Bit y * 8 + x stands for column x of row y. A box from (100, 0) to (300, 200) touches columns 0
// to 2 of row 0, giving 0b111. Overlapping boxes share a bit, but a shared bit does not prove
// overlap.
std::uint64_t cells_of(const SDL_FRect& b) {
    const int x0 = cell(b.x, kCanvasW), x1 = cell(b.x + b.w, kCanvasW);
    const int y0 = cell(b.y, kCanvasH), y1 = cell(b.y + b.h, kCanvasH);
    std::uint64_t row = 0;
    for (int x = x0; x <= x1; ++x) row |= std::uint64_t{1} << x;
    std::uint64_t cells = 0;
    for (int y = y0; y <= y1; ++y) cells |= row << (y * kCells);
    return cells;
}

bool intersect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A pixel of its own on every side: a pixel whose centre lies on a box's edge is safely in.
SDL_FRect padded(float x0, float y0, float x1, float y1) {
    return SDL_FRect{x0 - 1.0f, y0 - 1.0f, x1 - x0 + 2.0f, y1 - y0 + 2.0f};
}

}  // namespace

void DrawBatch::copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color tint) {
    Item item{};
    item.kind = Kind::Copy;
    item.texture = t;
    item.color = tint;
    item.whole = src == nullptr;
    if (src) item.src = *src;
    item.dst = dst;
    item.box = padded(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    add(item);
}

void DrawBatch::copy_turned(SDL_Texture* t, const SDL_FRect& dst, double degrees,
                            SDL_RendererFlip flip, SDL_Color tint) {
    Item item{};
    item.kind = Kind::Turned;
    item.texture = t;
    item.color = tint;
    item.whole = true;
    item.dst = dst;
    item.degrees = degrees;
    item.flip = flip;
    const double a = degrees * (std::numbers::pi / 180.0);
    const float c = static_cast<float>(std::fabs(std::cos(a))),
                s = static_cast<float>(std::fabs(std::sin(a)));
    const float hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    // Half sides of the upright box round the turned one. A 100 x 40 copy at 90 degrees has hw 50
    // and hh 20, so ex is 20 and ey is 50.
    const float ex = hw * c + hh * s, ey = hw * s + hh * c;
    const float cx = dst.x + hw, cy = dst.y + hh;
    item.box = padded(cx - ex, cy - ey, cx + ex, cy + ey);
    add(item);
}

void DrawBatch::fill(const SDL_FRect& rect, SDL_Color c) {
    if (fill_texture_) {
        // As a copy the fill can join a run of that texture, and it takes the texture's blend
        // mode.
        copy(fill_texture_, &fill_src_, rect, c);
    } else {
        rectangle(Kind::Fill, rect, c);
    }
}

void DrawBatch::rectangle(Kind kind, const SDL_FRect& rect, SDL_Color c) {
    Item item{};
    item.kind = kind;
    item.color = c;
    item.dst = rect;
    item.box = padded(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
    add(item);
}

void DrawBatch::triangles(const SDL_Vertex* vertices, int vertex_count, const int* indices,
                          int index_count, SDL_Texture* texture) {
    if (vertex_count <= 0 || index_count <= 0) return;
    Item item{};
    item.kind = Kind::Triangles;
    item.texture = texture;
    // Offsets rather than pointers, because vertices_ may reallocate as later draws append. The
    // index values stay relative to this item's first vertex, which draw() passes as the base.
    item.first_vertex = static_cast<std::uint32_t>(vertices_.size());
    item.vertices = static_cast<std::uint32_t>(vertex_count);
    item.first_index = static_cast<std::uint32_t>(indices_.size());
    item.indices = static_cast<std::uint32_t>(index_count);
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (int i = 0; i < vertex_count; ++i) {
        const SDL_FPoint& p = vertices[i].position;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Must come before add(), which draws straight from these lists when regrouping is off.
    vertices_.insert(vertices_.end(), vertices, vertices + vertex_count);
    indices_.insert(indices_.end(), indices, indices + index_count);
    item.box = padded(x0, y0, x1, y1);
    add(item);
}

bool DrawBatch::joins(const Run& run, const Item& item) {
    if (item.kind == Kind::Outline || run.kind == Kind::Outline) return false;
    return run.texture == item.texture;
}

bool DrawBatch::overlaps(const Run& run, const Item& item) const {
    // run.cells is the union over the whole run, so no common bit rules out all its items at once.
    if ((run.cells & item.cells) == 0) return false;
    for (std::int32_t k = run.first; k >= 0; k = items_[static_cast<std::size_t>(k)].next) {
        if (intersect(items_[static_cast<std::size_t>(k)].box, item.box)) return true;
    }
    return false;
}

// Blended at alpha 0, a draw leaves every pixel as it was (a level-up's cleared backdrop, a
// faded number): nothing to hand over.
bool DrawBatch::invisible(const Item& item) {
    // Triangles carry their alpha in the vertices and leave item.color zeroed, so a zero here says
    // nothing about them.
    if (item.color.a != 0 || item.kind == Kind::Triangles) return false;
    if (!item.texture) return true;
    // Other blend modes may change pixels even at alpha 0. A failed query also keeps the draw.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    return SDL_GetTextureBlendMode(item.texture, &mode) == 0 && mode == SDL_BLENDMODE_BLEND;
}

void DrawBatch::add(const Item& given) {
    if (invisible(given)) return;
    if (!regrouping_) {
        draw(given);
        vertices_.clear();
        indices_.clear();
        return;
    }
    Item item = given;
    item.cells = cells_of(item.box);
    item.next = -1;
    const auto at = static_cast<std::int32_t>(items_.size());
    // With 30 runs stop is 6, so runs 29 down to 6 are tried. The signed type lets a short list go
    // below zero before the clamp.
    const auto stop =
        std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(order_.size()) - kLookback);
    for (auto k = static_cast<std::ptrdiff_t>(order_.size()) - 1; k >= stop; --k) {
        Run& run = order_[static_cast<std::size_t>(k)];
        // Tested before overlap: the item goes to the end of the run, so it still lands on top of
        // that run's own draws.
        if (joins(run, item)) {
            items_[static_cast<std::size_t>(run.last)].next = at;
            run.last = at;
            run.cells |= item.cells;
            items_.push_back(item);
            return;
        }
        // Going further back would put the item beneath a draw it must cover. With runs A and B
        // queued, a new draw of A's texture joins A if clear of B, else it opens a third run.
        if (overlaps(run, item)) break;
    }
    order_.push_back(Run{item.kind, item.texture, item.cells, at, at});
    items_.push_back(item);
}

void DrawBatch::flush() {
    for (const Run& run : order_) {
        for (std::int32_t k = run.first; k >= 0; k = items_[static_cast<std::size_t>(k)].next) {
            draw(items_[static_cast<std::size_t>(k)]);
        }
    }
    items_.clear();
    order_.clear();
    vertices_.clear();
    indices_.clear();
}

void DrawBatch::count_run(Kind kind, SDL_Texture* texture) {
    const bool tex = texture != nullptr;
    // An outline counts by itself and also ends the run before it: fill, outline, fill makes three
    // runs, while two fills in a row make one.
    if (kind == Kind::Outline || !last_valid_ || tex != last_textured_ ||
        (tex && texture != last_texture_)) {
        ++runs_;
    }
    last_valid_ = kind != Kind::Outline;
    last_textured_ = tex;
    last_texture_ = texture;
}

void DrawBatch::draw(const Item& item) {
    count_run(item.kind, item.texture);
    const SDL_Color& c = item.color;
    switch (item.kind) {
        case Kind::Copy:
        case Kind::Turned:
            // The modulation belongs to the texture and outlasts the draw, so it is set again for
            // each item.
            SDL_SetTextureColorMod(item.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(item.texture, c.a);
            if (item.kind == Kind::Copy) {
                SDL_RenderCopyF(renderer_, item.texture, item.whole ? nullptr : &item.src,
                                &item.dst);
            } else {
                SDL_RenderCopyExF(renderer_, item.texture, item.whole ? nullptr : &item.src,
                                  &item.dst, item.degrees, nullptr, item.flip);
            }
            break;
        case Kind::Fill:
        case Kind::Outline:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            if (item.kind == Kind::Fill) {
                SDL_RenderFillRectF(renderer_, &item.dst);
            } else {
                SDL_RenderDrawRectF(renderer_, &item.dst);
            }
            break;
        case Kind::Triangles:
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer_, item.texture, vertices_.data() + item.first_vertex,
                               static_cast<int>(item.vertices), indices_.data() + item.first_index,
                               static_cast<int>(item.indices));
            break;
    }
}

}  // namespace engine
