// bench: checks that our PhysicsWorld and Box2D agree on which pairs overlap.
//
// Box2D counts a sensor pair as touching while the shapes, each grown by its skin
// (b2_polygonRadius = 2 * b2_linearSlop = 0.01 around polygons, none around circles), are
// closer than a hair; ours counts exact overlap. A pair only Box2D reports is a tolerance
// difference when our exact gap is below the two skins plus 0.001 (0.011 for box-circle,
// 0.021 for box-box); a pair only ours reports is one when it overlaps by less than 0.001.
// Anything else is a real disagreement.
#pragma once

#include <cstddef>
#include <string>

#include "bench/overlap_scene.h"
#include "engine/physics/physics_world.h"

namespace bench {

// Gap between two shapes when apart; minus the depth of overlap (along the axis of least
// overlap for boxes) when they overlap. Boxes and circles only; in double precision.
double signed_gap(const engine::PhysicsWorld::Geometry& a, const engine::PhysicsWorld::Geometry& b);

struct CheckResult {
    std::size_t steps = 0;
    std::size_t agreed = 0;              // pairs both engines report, summed over steps
    std::size_t box2d_only_skin = 0;     // tolerance: within Box2D's skins
    std::size_t ours_only_touching = 0;  // tolerance: overlapping by a hair
    std::size_t real = 0;
    std::size_t past_flat_0011 = 0;  // tolerance pairs that a flat 0.011 rule would call real
    double widest_skin_gap = 0;      // largest gap among Box2D-only tolerance pairs
    std::string first_real;          // what the first real disagreement was

    std::size_t tolerance_only() const { return box2d_only_skin + ours_only_touching; }
};

// Builds the scene in both engines and compares their pairs after each of `steps` steps.
CheckResult check_scene(const SceneParams& params, int steps);

}  // namespace bench
