/*
 * Keeps the latest points in a ring where head_ marks the oldest and count_ the live ones, so
 * adding, expiring and clearing only move indices and never free memory.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

namespace engine {

TrailRenderer::TrailRenderer(std::size_t capacity)
    : Cloneable(Kind::Trail), ring_(std::max<std::size_t>(capacity, 1)) {}

void TrailRenderer::clear() {
    head_ = 0;
    count_ = 0;
}

const TrailRenderer::Point& TrailRenderer::point(std::size_t i) const {
    return ring_[(head_ + i) % ring_.size()];
}

float TrailRenderer::width_at(std::size_t i, GameTicks now) const {
    if (time_ <= 0.0f) return start_width_;
    float age = static_cast<float>(to_seconds(now - point(i).recorded));
    float t = std::clamp(age / time_, 0.0f, 1.0f);
    return start_width_ + (end_width_ - start_width_) * t;
}

void TrailRenderer::record(Vec3 position, GameTicks now) {
    const std::size_t cap = ring_.size();
    if (emitting_) {
        if (count_ == cap) {
            ring_[head_] = Point{position, now};  // overwrite the oldest
            head_ = (head_ + 1) % cap;
        } else {
            ring_[(head_ + count_) % cap] = Point{position, now};
            ++count_;
        }
    }
    // Points lie in time order, so the loop can stop at the first one still young enough. It runs
    // even when emission is off, and a life of zero ticks drops the point just added too.
    const GameTicks life = to_ticks(time_);
    while (count_ > 0 && now - ring_[head_].recorded >= life) {
        head_ = (head_ + 1) % cap;
        --count_;
    }
}

}  // namespace engine
