// engine/render: a fading ribbon behind a moving entity.
// The registry records the entity's world position once per fixed step (after bodies move)
// into a ring whose capacity is fixed when the trail is made, so steps never allocate; when
// the ring is full the oldest point is overwritten. Points older than time() (game time) are
// dropped. Being hidden and shown again starts a fresh trail.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/time/game_time.h"

namespace engine {

class TrailRenderer : public Cloneable<TrailRenderer, Renderer> {
public:
    struct Point {
        Vec3 position{};
        GameTicks recorded = 0;  // game time of the step that recorded it
    };

    static constexpr std::size_t kDefaultCapacity = 64;  // 1.28 s of steps

    // A capacity of 0 is raised to 1.
    explicit TrailRenderer(std::size_t capacity = kDefaultCapacity);

    // Seconds a point lives (negative counts as 0).
    float time() const { return time_; }
    void set_time(float seconds) { time_ = seconds < 0.0f ? 0.0f : seconds; }

    // Width at the newest point (start) and at a point about to expire (end).
    float start_width() const { return start_width_; }
    float end_width() const { return end_width_; }
    void set_widths(float start, float end) {
        start_width_ = start;
        end_width_ = end;
    }

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }

    // While off, no points are added; existing ones still expire.
    bool emitting() const { return emitting_; }
    void set_emitting(bool on) { emitting_ = on; }

    void clear();

    std::size_t capacity() const { return ring_.size(); }
    std::size_t size() const { return count_; }
    // 0 is the oldest point, size() - 1 the newest.
    const Point& point(std::size_t i) const;
    // Width of point i at game time `now`, blending start to end over its life.
    float width_at(std::size_t i, GameTicks now) const;

    // One fixed step: adds `position` when emitting, then drops expired points.
    void record(Vec3 position, GameTicks now);

private:
    void shown() override { clear(); }

    float time_ = 0.5f;
    float start_width_ = 0.2f;
    float end_width_ = 0.0f;
    Color color_{};
    bool emitting_ = true;
    // Copied with the trail from its template: from the scene pool, like the trail itself.
    std::vector<Point, SceneAllocator<Point>> ring_;
    std::size_t head_ = 0;  // index of the oldest point
    std::size_t count_ = 0;
};

}  // namespace engine
