// engine/scene: 2D transforms with z for draw order.
// Rotation is an angle about the view axis (degrees, counterclockwise) plus a mirror flag,
// the half-turn about the vertical axis that shows a sprite flipped left-right. Composition
// keeps that form: mirror(a) * rot(b) = rot(-b) * mirror(a).
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Pose {
    Vec3 position{};
    float rotation = 0.0f;  // degrees
    bool mirrored = false;
    Vec3 scale{1.0f, 1.0f, 1.0f};

    // Maps a point of this frame's local space into the parent space of the frame.
    Vec2 apply(Vec2 local) const;
    Vec2 apply_inverse(Vec2 parent) const;
    Vec2 apply_direction(Vec2 local) const;  // rotation and mirror only
    Vec2 right() const;
    Vec2 up() const;
};

// Pose of a child given its parent's world pose and its own local pose.
Pose compose(const Pose& parent, const Pose& local);
// Local pose that yields `world` under `parent`.
Pose relative_to(const Pose& parent, const Pose& world);

}  // namespace engine
