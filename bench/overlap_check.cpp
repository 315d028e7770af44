/*
 * Runs one drifting scene through both engines and sorts their disagreements into tolerance and
 * real ones. Each step moves the drift first, then both engines, and only then compares their
 * sorted pair keys. A pair that just one engine reports is measured again with signed_gap(), from
 * our shapes' geometry and in double precision, and the size and sign of that gap decide its
 * class.
 */
#include "bench/overlap_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

namespace bench {
namespace {

using Geometry = engine::PhysicsWorld::Geometry;
using engine::ShapeKind;

struct D2 {
    double x = 0, y = 0;
};
D2 operator+(D2 a, D2 b) {
    return {a.x + b.x, a.y + b.y};
}
D2 operator-(D2 a, D2 b) {
    return {a.x - b.x, a.y - b.y};
}
D2 operator*(D2 a, double s) {
    return {a.x * s, a.y * s};
}
double dot(D2 a, D2 b) {
    return a.x * b.x + a.y * b.y;
}
double length(D2 a) {
    return std::sqrt(dot(a, a));
}
D2 d2(engine::Vec2 v) {
    return {v.x, v.y};
}

// Projects p onto the line and clamps to the segment's ends; a segment of no length gives the
// distance to a. For p (5, 4) and the segment (0, 0) to (2, 0), t is 10 / 4, clamped to 1, and the
// result is 5.
double point_segment(D2 p, D2 a, D2 b) {
    D2 ab = b - a;
    double len2 = dot(ab, ab);
    double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return length(p - (a + ab * t));
}

// The corners go round the box in order, so neighbours in the array, with the last joined to the
// first, are its edges. box_box() relies on this.
std::array<D2, 4> corners(const Geometry& g) {
    D2 c = d2(g.center), x = d2(g.axis_x) * g.half.x, y = d2(g.axis_y) * g.half.y;
    return {c + x + y, c - x + y, c - x - y, c + x - y};
}

double circle_circle(const Geometry& a, const Geometry& b) {
    return length(d2(a.center) - d2(b.center)) - a.radius - b.radius;
}

// Works in the box's own axes, folded into one quadrant by symmetry. With half sides 0.3 and 0.2,
// a centre at (0.6, 0.6) is 0.3 and 0.4 outside, so 0.5 from the corner; a radius of 0.25 leaves a
// gap of 0.25.
double circle_box(const Geometry& c, const Geometry& box) {
    D2 d = d2(c.center) - d2(box.center);
    double lx = std::fabs(dot(d, d2(box.axis_x))), ly = std::fabs(dot(d, d2(box.axis_y)));
    double ox = lx - box.half.x, oy = ly - box.half.y;
    if (ox > 0 || oy > 0) return std::hypot(std::max(ox, 0.0), std::max(oy, 0.0)) - c.radius;
    return std::max(ox, oy) - c.radius;  // centre inside: depth to the nearest side, and more
}

// Projects both boxes onto the four side directions. If the projections overlap on all of them,
// the boxes overlap, and the smallest overlap is the depth.
double box_box(const Geometry& a, const Geometry& b) {
    auto ca = corners(a), cb = corners(b);
    double least_overlap = std::numeric_limits<double>::max();
    bool apart = false;
    for (D2 n : {d2(a.axis_x), d2(a.axis_y), d2(b.axis_x), d2(b.axis_y)}) {
        double alo = 1e300, ahi = -1e300, blo = 1e300, bhi = -1e300;
        for (D2 p : ca) {
            alo = std::min(alo, dot(p, n));
            ahi = std::max(ahi, dot(p, n));
        }
        for (D2 p : cb) {
            blo = std::min(blo, dot(p, n));
            bhi = std::max(bhi, dot(p, n));
        }
        double o = std::min(ahi, bhi) - std::max(alo, blo);
        // Boxes that just touch count as apart here; the corner search below then gives their gap
        // as about 0.
        if (o <= 0) apart = true;
        least_overlap = std::min(least_overlap, o);
    }
    if (!apart) return -least_overlap;
    // Apart convex polygons: the closest points include a corner of one of them.
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < 4; ++i) {
        for (D2 p : ca) best = std::min(best, point_segment(p, cb[i], cb[(i + 1) % 4]));
        for (D2 p : cb) best = std::min(best, point_segment(p, ca[i], ca[(i + 1) % 4]));
    }
    return best;
}

double box2d_skin(const Geometry& g) {
    return g.kind == ShapeKind::Box ? static_cast<double>(b2_polygonRadius) : 0.0;
}

// Slack for rounding, used on both sides: added to Box2D's skins, and as the deepest overlap that
// may pass as mere touching in a pair only ours reports.
constexpr double kHair = 0.001;
constexpr double kFlatRule = 0.011;

}  // namespace

double signed_gap(const Geometry& a, const Geometry& b) {
    if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Circle) return circle_circle(a, b);
    if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Box) return circle_box(a, b);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Circle) return circle_box(b, a);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return box_box(a, b);
    // NaN fails every comparison in check_scene(), so such a pair would be counted as real.
    return std::numeric_limits<double>::quiet_NaN();  // edges are not in these scenes
}

CheckResult check_scene(const SceneParams& params, int steps) {
    CheckResult r;
    Drift drift(params);
    OursScene ours(drift);
    Box2dScene box2d(drift);
    for (int s = 0; s < steps; ++s) {
        drift.step(kStep);
        ours.step(drift);
        box2d.step(drift);
        ++r.steps;
        std::vector<std::uint64_t> a = ours.pair_keys(), b = box2d.pair_keys();
        std::vector<std::uint64_t> only_ours, only_box2d;
        // set_difference needs sorted input, which both pair_keys() deliver. What is left of ours
        // after removing only_ours is the shared part: 10 keys with 2 only ours add 8 to agreed.
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_ours));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_box2d));
        r.agreed += a.size() - only_ours.size();

        auto describe = [&](std::uint64_t key, const char* who, double gap) {
            if (!r.first_real.empty()) return;
            char text[160];
            std::snprintf(text, sizeof text, "step %d: pair (%u, %u) only in %s, gap %.6f", s + 1,
                          static_cast<unsigned>(key >> 32), static_cast<unsigned>(key), who, gap);
            r.first_real = text;
        };
        for (std::uint64_t key : only_box2d) {
            // The upper half of a key is the smaller agent index, the lower half the larger, as
            // pair_key() packs them.
            Geometry ga = ours.geometry(key >> 32), gb = ours.geometry(key & 0xFFFFFFFFu);
            double gap = signed_gap(ga, gb);
            // A negative gap means a true overlap that ours missed, so it is real however small. A
            // gap of 0.015 is tolerance between two boxes, and also past the flat rule, but real
            // between a box and a circle.
            if (gap >= 0 && gap < box2d_skin(ga) + box2d_skin(gb) + kHair) {
                ++r.box2d_only_skin;
                r.widest_skin_gap = std::max(r.widest_skin_gap, gap);
                if (gap >= kFlatRule) ++r.past_flat_0011;
            } else {
                ++r.real;
                describe(key, "Box2D", gap);
            }
        }
        for (std::uint64_t key : only_ours) {
            double gap = signed_gap(ours.geometry(key >> 32), ours.geometry(key & 0xFFFFFFFFu));
            // A positive gap means ours reported shapes that are apart, which is never excused.
            if (gap <= 0 && gap > -kHair) {
                ++r.ours_only_touching;
            } else {
                ++r.real;
                describe(key, "ours", gap);
            }
        }
    }
    return r;
}

}  // namespace bench
