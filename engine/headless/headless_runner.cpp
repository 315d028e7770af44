/*
 * Drives a World in whole frames of one fixed length: the run methods turn seconds into a frame
 * count and call step() for each.
 */
#include "engine/headless/headless_runner.h"

#include <cassert>
#include <cmath>

namespace engine {

HeadlessRunner::HeadlessRunner(World& world, RealSeconds frame_delta)
    : world_(world), frame_delta_(frame_delta) {
    assert(frame_delta.value > 0.0f && "a headless frame must take some time");
}

void HeadlessRunner::step() {
    for (auto& f : before_) f();
    world_.frame(frame_delta_);
    ++frames_;
}

void HeadlessRunner::run_for(double seconds) {
    // Count frames rather than summing floats, so 8 minutes at 1/60 s is exactly 28,800.
    auto n = static_cast<std::uint64_t>(std::llround(seconds / frame_delta_.value));
    for (std::uint64_t i = 0; i < n; ++i) step();
}

bool HeadlessRunner::run_until(const std::function<bool()>& done, double max_seconds) {
    // Rounds to the nearest frame: 0.02 s at 1/60 s is 1.2, so one frame.
    auto n = static_cast<std::uint64_t>(std::llround(max_seconds / frame_delta_.value));
    for (std::uint64_t i = 0; i < n; ++i) {
        if (done()) return true;
        step();
    }
    // The last step may have made it true.
    return done();
}

}  // namespace engine
