/*
 * Places points in 2D and undoes it: a point is scaled, mirrored, rotated, then shifted, and the
 * inverse runs those steps backwards. compose chains a child's pose onto its parent's, and
 * relative_to recovers the child's pose from the two. Position z is only added or subtracted,
 * never scaled.
 */
#include "engine/scene/transform.h"

#include <cmath>

namespace engine {
namespace {

// A zero scale cannot be undone, so that axis yields 0 rather than infinity or NaN.
float safe_div(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The result lies in (-180, 180]: 270 becomes -90, and -180 becomes 180.
float wrap_degrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

}  // namespace

Vec2 Pose::apply_direction(Vec2 v) const {
    if (mirrored) v.x = -v.x;
    return rotate(v, rotation);
}

Vec2 Pose::apply(Vec2 local) const {
    Vec2 scaled{local.x * scale.x, local.y * scale.y};
    return apply_direction(scaled) + position.xy();
}

Vec2 Pose::apply_inverse(Vec2 parent) const {
    Vec2 v = rotate(parent - position.xy(), -rotation);
    if (mirrored) v.x = -v.x;
    return {safe_div(v.x, scale.x), safe_div(v.y, scale.y)};
}

Vec2 Pose::right() const { return apply_direction({1.0f, 0.0f}); }
Vec2 Pose::up() const { return apply_direction({0.0f, 1.0f}); }

Pose compose(const Pose& parent, const Pose& local) {
    Pose w;
    if (parent.rotation == 0.0f && !parent.mirrored && parent.scale == Vec3{1.0f, 1.0f, 1.0f}) {
        // The common case (containers, unturned parents): a plain offset.
        w = local;
        // The local rotation is kept as given here, not wrapped.
        w.position = parent.position + local.position;
        return w;
    }
    Vec2 p = parent.apply(local.position.xy());
    w.position = Vec3{p, parent.position.z + local.position.z};
    // A mirrored parent reverses the child's turn: parent 30 with local 20 gives 10.
    w.rotation = wrap_degrees(parent.rotation + (parent.mirrored ? -local.rotation : local.rotation));
    w.mirrored = parent.mirrored != local.mirrored;
    w.scale = Vec3{parent.scale.x * local.scale.x, parent.scale.y * local.scale.y,
                   parent.scale.z * local.scale.z};
    return w;
}

Pose relative_to(const Pose& parent, const Pose& world) {
    Pose l;
    Vec2 p = parent.apply_inverse(world.position.xy());
    l.position = Vec3{p, world.position.z - parent.position.z};
    float d = world.rotation - parent.rotation;
    // Reverses compose: world 10 under a mirrored parent at 30 gives d = -20, so local 20.
    l.rotation = wrap_degrees(parent.mirrored ? -d : d);
    l.mirrored = parent.mirrored != world.mirrored;
    l.scale = Vec3{safe_div(world.scale.x, parent.scale.x), safe_div(world.scale.y, parent.scale.y),
                   safe_div(world.scale.z, parent.scale.z)};
    return l;
}

}  // namespace engine
