// engine/headless: the backend for tests and the simulator: no window, no clock, no sound.
// Frames advance at a fixed real delta (1/60 s unless told otherwise) as fast as the CPU
// allows, so a run is the same on every machine and a minute of play takes milliseconds.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/world.h"
#include "engine/time/game_time.h"

namespace engine {

class HeadlessRunner {
public:
    explicit HeadlessRunner(World& world, RealSeconds frame_delta = RealSeconds{1.0f / 60.0f});

    // Runs first in every frame: hand queued platform callbacks to the main thread, feed input.
    void before_each_frame(std::function<void()> f) { before_.push_back(std::move(f)); }

    // One frame.
    void step();
    // Frames until `seconds` of real frame time have passed (game time too, at scale 1).
    void run_for(double seconds);
    // Frames until done() holds or `max_seconds` of real frame time have passed; whether
    // done() held.
    bool run_until(const std::function<bool()>& done, double max_seconds);

    World& world() { return world_; }
    RealSeconds frame_delta() const { return frame_delta_; }
    std::uint64_t frames() const { return frames_; }

private:
    World& world_;
    RealSeconds frame_delta_;
    std::vector<std::function<void()>> before_;
    std::uint64_t frames_ = 0;
};

}  // namespace engine
