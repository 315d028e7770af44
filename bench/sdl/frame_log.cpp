/*
 * Snapshots the window's running counters around each frame and writes one text row per frame from
 * neighbouring snapshots. before_frame() must run ahead of each frame and write() once after the
 * last, since row i pairs mark i with mark i + 1 and with the window's i-th timings.
 */
#include "sdl/frame_log.h"

#include <cstdio>

#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "heap_counter.h"

namespace bench {

FrameLog::FrameLog(std::string path, long frames) : path_(std::move(path)) {
    // One more than the frames, for the closing mark write() adds: 300 frames need 301. A negative
    // count becomes 0 first, as the cast would make it huge.
    marks_.reserve(static_cast<std::size_t>(frames > 0 ? frames : 0) + 1);
}

FrameLog::Counts FrameLog::now(engine::SdlApp& window) {
    const engine::SpriteCache::Counts& made = window.sprites().counts();
    Counts c;
    c.sprite_textures = made.textures;
    c.sprite_bytes = made.texture_bytes;
    c.turned = made.turned;
    c.turned_bytes = made.turned_bytes;
    c.evicted = made.evicted;
    c.glyphs = window.text().glyphs_made();
    c.pages = window.text().atlas_pages();
    c.sprites = window.sprites_drawn();
    c.quads = window.quads_drawn();
    c.runs = window.runs_drawn();
    c.allocs = heap_allocations();
    return c;
}

void FrameLog::before_frame(engine::SdlApp& window) {
    marks_.push_back(now(window));
}

bool FrameLog::write(engine::SdlApp& window) {
    marks_.push_back(now(window));
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (!f) return false;
    const std::vector<double>& frame = window.frame_times();
    const std::vector<double>& draw = window.draw_times();
    const std::vector<double>& present = window.present_times();
    std::fprintf(f,
                 "frame ms step_ms draw_ms present_ms sprites quads runs sprite_textures "
                 "sprite_kib turned turned_kib evicted glyphs pages allocs\n");
    // Stops at the shorter of the two lists; draw and present must reach as far as frame.
    for (std::size_t i = 0; i + 1 < marks_.size() && i < frame.size(); ++i) {
        const Counts& a = marks_[i];
        const Counts& b = marks_[i + 1];
        // The times nest, so each part is a difference: frame 16, draw 10 and present 6 give step
        // 6, draw 4, present 6.
        std::fprintf(f, "%zu %.3f %.3f %.3f %.3f %zu %zu %zu %zu %.1f %zu %.1f %zu %zu %zu %zu\n",
                     i, frame[i], frame[i] - draw[i], draw[i] - present[i], present[i], b.sprites,
                     b.quads, b.runs, b.sprite_textures - a.sprite_textures,
                     static_cast<double>(b.sprite_bytes - a.sprite_bytes) / 1024.0,
                     b.turned - a.turned,
                     static_cast<double>(b.turned_bytes - a.turned_bytes) / 1024.0,
                     b.evicted - a.evicted, b.glyphs - a.glyphs, b.pages - a.pages,
                     b.allocs - a.allocs);
    }
    // Buffered text may only reach the disk here, so a late write failure also returns false.
    return std::fclose(f) == 0;
}

}  // namespace bench
