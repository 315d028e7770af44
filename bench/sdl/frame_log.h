// bench/sdl: a line per frame of the window's run, to find what its slowest frames do that
// a median one does not. Set BENCH_FRAME_LOG=FILE for vantorel-bench: the frame's time in
// parts (the world's step, the draw, the present) and what it made or drew (sprite textures
// rasterised, turned textures, evictions from their budget, glyphs added to the atlas, atlas
// pages, quads, runs of one texture, heap allocations). bench/sdl/slow_frames sums it up.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class SdlApp;
}

namespace bench {

class FrameLog {
public:
    // Room for `frames`, so keeping the log allocates nothing per frame.
    FrameLog(std::string path, long frames);
    // Before every frame: the frame before it ends here.
    void before_frame(engine::SdlApp& window);
    // After the run: the last frame ends, and the file is written. False when it cannot be.
    bool write(engine::SdlApp& window);

private:
    struct Counts {
        std::size_t sprite_textures = 0, sprite_bytes = 0, turned = 0, turned_bytes = 0,
                    evicted = 0, glyphs = 0, pages = 0, sprites = 0, quads = 0, runs = 0,
                    allocs = 0;
    };
    static Counts now(engine::SdlApp& window);

    std::string path_;
    // At the start of every frame and after the last: the made ones so far, the drawn ones of
    // the frame before.
    std::vector<Counts> marks_;
};

}  // namespace bench
