// Design note: the broad phase is rebuilt from scratch every step, because in this game
// nearly everything moves every step (enemies chase, swords fly). The step walks flat
// arrays in order and visits the heap once per shape:
// - build_proxies reads each shown shape and its entity into a 64-byte Proxy (bounds, the
//   packed narrow-phase geometry, entity, uid) and a Place (shape, cell range).
// - Each queried layer is ordered by the grid bucket of its shapes' lowest cells (counting
//   sort) and pack_proxies moves the proxies there. A dense grid's buckets are cells in row
//   order, so what one query reads, and the next, lies together.
// - Each target layer's grid is a counting sort of (shape, cell) entries, 32 bytes each,
//   into one array; a pair met in several shared cells is tested only in the lowest one.
//   Shapes covering very many cells skip the grid and are tested directly.
// - Pairs found go into a vector, radix-sorted by uid pair and merged with the last step's
//   sorted keys: the new ones are the begins, already in the order they go out. Nothing
//   hashes or rehashes, and every buffer keeps its capacity. One read of the pairs counts
//   the digits of every pass.
// - Begins go out in that order (callbacks see it), so delivery cannot follow memory:
//   instead it asks for each link of the chain (proxies, shapes, entities with their
//   behaviour lists' line, behaviours) some begins ahead.
// Measured against what it replaced (two open-addressing pair sets swapping roles, the
// begins sorted, 120-byte proxies in shape order, queriers in shape order): at 80,000
// shapes (bench_overlaps uniform) a profile gave the pair-set probes 13 % of the step and
// the narrow phase's proxy reads 10 %, both random over megabytes, while at 1,000 all of
// it sits in L2. Figures before and after: docs/benchmarks.md, "Physics broad phase at
// 80,000 entities" and the section after it, which profiles what still grows (the pack's
// scattered stores, the begins' misses, the radix passes) and the bench's own share.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/hints.h"

namespace engine {
namespace {

constexpr int kMaxCellsPerShape = 4096;

float abs_dot(Vec2 a, Vec2 b) {
    return std::fabs(dot(a, b));
}

struct Interval {
    float lo, hi;
};

Interval project_box(const PhysicsWorld::Geometry& g, Vec2 n) {
    float c = dot(g.center, n);
    float r = g.half.x * abs_dot(g.axis_x, n) + g.half.y * abs_dot(g.axis_y, n);
    return {c - r, c + r};
}

Interval project_segment(Vec2 a, Vec2 b, Vec2 n) {
    float pa = dot(a, n), pb = dot(b, n);
    return {std::min(pa, pb), std::max(pa, pb)};
}

bool separated(Interval x, Interval y) {
    return x.hi <= y.lo || y.hi <= x.lo;
}

bool box_box(const PhysicsWorld::Geometry& a, const PhysicsWorld::Geometry& b) {
    for (Vec2 n : {a.axis_x, a.axis_y, b.axis_x, b.axis_y}) {
        if (separated(project_box(a, n), project_box(b, n))) return false;
    }
    return true;
}

bool circle_box(const PhysicsWorld::Geometry& c, const PhysicsWorld::Geometry& box) {
    Vec2 d = c.center - box.center;
    float lx = std::clamp(dot(d, box.axis_x), -box.half.x, box.half.x);
    float ly = std::clamp(dot(d, box.axis_y), -box.half.y, box.half.y);
    Vec2 closest = box.center + box.axis_x * lx + box.axis_y * ly;
    return (c.center - closest).length_squared() < c.radius * c.radius;
}

Vec2 closest_on_segment(Vec2 a, Vec2 b, Vec2 p) {
    Vec2 ab = b - a;
    float len2 = ab.length_squared();
    if (len2 == 0.0f) return a;
    float t = std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

bool edge_circle(const PhysicsWorld::Geometry& e, const PhysicsWorld::Geometry& c) {
    Vec2 q = closest_on_segment(e.a, e.b, c.center);
    return (c.center - q).length_squared() < c.radius * c.radius;
}

bool edge_box(const PhysicsWorld::Geometry& e, const PhysicsWorld::Geometry& box) {
    Vec2 dir = e.b - e.a;
    Vec2 normal = Vec2{-dir.y, dir.x}.normalized();
    for (Vec2 n : {box.axis_x, box.axis_y}) {
        if (separated(project_segment(e.a, e.b, n), project_box(box, n))) return false;
    }
    if (normal.length_squared() == 0.0f) return true;  // a point inside on both axes
    return !separated(project_segment(e.a, e.b, normal), project_box(box, normal));
}

Aabb bounds_of(const PhysicsWorld::Geometry& g) {
    switch (g.kind) {
        case ShapeKind::Box: {
            float ex = g.half.x * std::fabs(g.axis_x.x) + g.half.y * std::fabs(g.axis_y.x);
            float ey = g.half.x * std::fabs(g.axis_x.y) + g.half.y * std::fabs(g.axis_y.y);
            return {{g.center.x - ex, g.center.y - ey}, {g.center.x + ex, g.center.y + ey}};
        }
        case ShapeKind::Circle:
            return {{g.center.x - g.radius, g.center.y - g.radius},
                    {g.center.x + g.radius, g.center.y + g.radius}};
        case ShapeKind::Edge:
            return {{std::min(g.a.x, g.b.x), std::min(g.a.y, g.b.y)},
                    {std::max(g.a.x, g.b.x), std::max(g.a.y, g.b.y)}};
    }
    return {};
}

bool aabb_overlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

int cell_of(float v, float inv_cell) {
    float c = std::floor(v * inv_cell);
    return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
}

std::uint64_t pair_key(std::uint32_t u, std::uint32_t v) {
    if (u > v) std::swap(u, v);
    return (static_cast<std::uint64_t>(u) << 32) | v;
}

bool is_large(int cx0, int cy0, int cx1, int cy1) {
    return static_cast<std::int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCellsPerShape;
}

}  // namespace

// --- shapes and bodies -----------------------------------------------------------------

// The physics system is looked up rather than kept: a pointer would push the shape's size
// onto a second cache line. The system outlives the shapes (see World::add_system).
void Shape::on_show() {
    if (auto* physics = world().system<PhysicsWorld>()) physics->add_shape(*this);
}

void Shape::on_hide() {
    if (!registered()) return;
    if (auto* physics = world().system<PhysicsWorld>()) physics->remove_shape(*this);
}

void Body::on_show() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->add_body(*this);
}

void Body::on_hide() {
    if (physics_ && index_ != 0xFFFFFFFFu) physics_->remove_body(*this);
    physics_ = nullptr;
}

PhysicsWorld::PhysicsWorld() = default;

void PhysicsWorld::add_shape(Shape& s) {
    s.uid_ = next_uid_++;
    if (next_uid_ == 0) next_uid_ = 1;
    s.index_ = static_cast<std::uint32_t>(shapes_.size());
    shapes_.push_back(&s);
}

void PhysicsWorld::remove_shape(Shape& s) {
    std::uint32_t i = s.index_;
    assert(i < shapes_.size() && shapes_[i] == &s);
    shapes_[i] = shapes_.back();
    shapes_[i]->index_ = i;
    shapes_.pop_back();
    s.index_ = Shape::kNotRegistered;
}

void PhysicsWorld::add_body(Body& b) {
    b.index_ = static_cast<std::uint32_t>(bodies_.size());
    bodies_.push_back(&b);
}

void PhysicsWorld::remove_body(Body& b) {
    std::uint32_t i = b.index_;
    assert(i < bodies_.size() && bodies_[i] == &b);
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = i;
    bodies_.pop_back();
    b.index_ = 0xFFFFFFFFu;
}

// --- layer matrix ----------------------------------------------------------------------

void PhysicsWorld::set_layers_meet(int a, int b, bool meet) {
    assert(a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && "layer out of range 0..31");
    if (meet) {
        meets_[a] |= 1u << b;
        meets_[b] |= 1u << a;
    } else {
        meets_[a] &= ~(1u << b);
        meets_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::layers_meet(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (meets_[a] >> b) & 1u;
}

// --- geometry --------------------------------------------------------------------------

PhysicsWorld::Geometry PhysicsWorld::geometry_of(const Shape& s) {
    Pose p = s.entity().pose();
    Geometry g;
    g.kind = s.kind();
    switch (s.kind()) {
        case ShapeKind::Box: {
            const auto& box = static_cast<const BoxShape&>(s);
            g.center = p.apply(box.offset);
            g.axis_x = p.apply_direction({1.0f, 0.0f});
            g.axis_y = p.apply_direction({0.0f, 1.0f});
            g.half = {std::fabs(box.size.x * p.scale.x) * 0.5f,
                      std::fabs(box.size.y * p.scale.y) * 0.5f};
            break;
        }
        case ShapeKind::Circle: {
            const auto& c = static_cast<const CircleShape&>(s);
            g.center = p.apply(c.offset);
            g.radius = std::fabs(c.radius) * std::max(std::fabs(p.scale.x), std::fabs(p.scale.y));
            break;
        }
        case ShapeKind::Edge: {
            const auto& e = static_cast<const EdgeShape&>(s);
            g.a = p.apply(e.a);
            g.b = p.apply(e.b);
            break;
        }
    }
    g.bounds = bounds_of(g);
    return g;
}

PhysicsWorld::Geometry PhysicsWorld::geometry_of_proxy(const Proxy& p) {
    Geometry g;
    g.kind = p.kind;
    g.bounds = p.bounds;
    switch (p.kind) {
        case ShapeKind::Box:
            g.center = p.center;
            g.axis_x = p.u;
            g.axis_y = p.v;
            g.half = p.half;
            break;
        case ShapeKind::Circle:
            g.center = p.center;
            g.radius = p.half.x;
            break;
        case ShapeKind::Edge:
            g.a = p.center;
            g.b = p.u;
            break;
    }
    return g;
}

bool PhysicsWorld::overlap(const Geometry& a, const Geometry& b) {
    using K = ShapeKind;
    if (a.kind == K::Box && b.kind == K::Box) return box_box(a, b);
    if (a.kind == K::Circle && b.kind == K::Circle) {
        float r = a.radius + b.radius;
        return (a.center - b.center).length_squared() < r * r;
    }
    if (a.kind == K::Circle && b.kind == K::Box) return circle_box(a, b);
    if (a.kind == K::Box && b.kind == K::Circle) return circle_box(b, a);
    if (a.kind == K::Edge && b.kind == K::Box) return edge_box(a, b);
    if (a.kind == K::Box && b.kind == K::Edge) return edge_box(b, a);
    if (a.kind == K::Edge && b.kind == K::Circle) return edge_circle(a, b);
    if (a.kind == K::Circle && b.kind == K::Edge) return edge_circle(b, a);
    return false;  // edge against edge
}

std::vector<Shape*> PhysicsWorld::shapes_at(Vec2 point, std::uint32_t layer_mask) const {
    // Rare (a touch), so every shown shape is tested where it is now, whatever it meets.
    std::vector<Shape*> out;
    Geometry dot_geo;
    dot_geo.kind = ShapeKind::Circle;
    dot_geo.center = point;
    dot_geo.radius = 1e-4f;
    for (Shape* s : shapes_) {
        int layer = s->entity().layer();
        if (layer < 0 || layer >= kLayerCount || !((layer_mask >> layer) & 1u)) continue;
        if (overlap(geometry_of(*s), dot_geo)) out.push_back(s);
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> PhysicsWorld::overlapping_uid_pairs() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    out.reserve(current_keys_.size());
    for (std::uint64_t k : current_keys_) {
        out.emplace_back(static_cast<std::uint32_t>(k >> 32), static_cast<std::uint32_t>(k));
    }
    return out;
}

// --- the step --------------------------------------------------------------------------

void PhysicsWorld::fixed_step(World& world) {
    const float dt = kFixedStep;
    for (Body* b : bodies_) {
        if (b->velocity.x == 0.0f && b->velocity.y == 0.0f) continue;
        Entity& e = b->entity();
        Vec3 p = e.position();
        e.set_position(Vec3{p.xy() + b->velocity * dt, p.z});
    }

    build_proxies();
    plan_queries();
    // Grid queriers are ordered too, so that each query reads much of what the one before
    // it left in cache. Layers only tested directly keep their order: it gains nothing there.
    for (int l = 0; l < kLayerCount; ++l) {
        if (needs_grid_[l] || grid_querier_[l]) order_by_home_cell(grids_[l]);
    }
    pack_proxies();
    for (int l = 0; l < kLayerCount; ++l) {
        if (needs_grid_[l]) build_grid(grids_[l]);
    }
    std::swap(previous_keys_, current_keys_);
    found_.clear();
    for (const Plan& plan : plans_) query(plan);
    sort_found();
    find_begins();
    deliver(world);
}

// A handful of queriers against a big layer (the player against every enemy's contact
// shape) test directly: cheaper than building the big layer's grid.
constexpr std::uint32_t kDirectQueriers = 8;

void PhysicsWorld::plan_queries() {
    needs_grid_.fill(false);
    queried_.fill(false);
    grid_querier_.fill(false);
    plans_.clear();
    // Layer pairs with nobody on one side cost nothing: no queries, no grid.
    for (int a = 0; a < kLayerCount; ++a) {
        for (int b = a; b < kLayerCount; ++b) {
            if (!layers_meet(a, b) || layer_counts_[a] == 0 || layer_counts_[b] == 0) continue;
            if (a == b && layer_counts_[a] < 2) continue;
            Plan p{a, b, a == b, true};
            if (a != b && layer_counts_[b] < layer_counts_[a]) std::swap(p.querier, p.target);
            if (!p.same_layer && layer_counts_[p.querier] <= kDirectQueriers) p.use_grid = false;
            if (p.use_grid) needs_grid_[p.target] = grid_querier_[p.querier] = true;
            queried_[a] = queried_[b] = true;
            plans_.push_back(p);
        }
    }
}

// One walk over the shapes counts each layer and places every shape whose layer meets any
// other: the shapes and their entities lie scattered on the heap, and a second walk would
// miss the cache all over again.
void PhysicsWorld::build_proxies() {
    proxies_.clear();
    places_.clear();
    layer_counts_.fill(0);
    homes_.clear();
    largest_uid_ = 0;
    for (Grid& g : grids_) {
        g.proxies.clear();
        g.entries.clear();
        g.large.clear();
        g.mask = 0;
        g.small = 0;
        g.x0 = g.y0 = std::numeric_limits<int>::max();
        g.x1 = g.y1 = std::numeric_limits<int>::min();
    }
    const float inv = 1.0f / cell_size_;
    const std::size_t n = shapes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Each ask needs the line the one before brought in, so they run at three distances.
        if (i + 24 < n) prefetch(shapes_[i + 24]);
        if (i + 12 < n) prefetch(&shapes_[i + 12]->entity());
        if (i + 4 < n) {
            if (const Entity* up = shapes_[i + 4]->entity().parent()) prefetch(up);
        }
        Shape* s = shapes_[i];
        const int layer = s->entity().layer();
        if (layer < 0 || layer >= kLayerCount) continue;
        ++layer_counts_[layer];
        if (meets_[layer] == 0) continue;
        const Geometry geo = geometry_of(*s);
        Proxy p{};
        p.bounds = geo.bounds;
        p.kind = geo.kind;
        p.entity = &s->entity();
        p.uid = s->uid();
        largest_uid_ = std::max(largest_uid_, p.uid);
        switch (geo.kind) {
            case ShapeKind::Box:
                p.center = geo.center;
                p.u = geo.axis_x;
                p.v = geo.axis_y;
                p.half = geo.half;
                break;
            case ShapeKind::Circle:
                p.center = geo.center;
                p.half.x = geo.radius;
                break;
            case ShapeKind::Edge:
                p.center = geo.a;
                p.u = geo.b;
                break;
        }
        Place at{s, cell_of(geo.bounds.min.x, inv), cell_of(geo.bounds.min.y, inv),
                 cell_of(geo.bounds.max.x, inv), cell_of(geo.bounds.max.y, inv)};
        // What ordering the layer needs is kept aside, so that it reads a few bytes a
        // shape rather than every proxy again.
        Grid& g = grids_[layer];
        const bool large = is_large(at.cx0, at.cy0, at.cx1, at.cy1);
        if (!large) {
            ++g.small;
            g.x0 = std::min(g.x0, at.cx0);
            g.y0 = std::min(g.y0, at.cy0);
            g.x1 = std::max(g.x1, at.cx1);
            g.y1 = std::max(g.y1, at.cy1);
        }
        homes_.push_back(Home{at.cx0, at.cy0, large});
        g.proxies.push_back(static_cast<std::uint32_t>(proxies_.size()));
        proxies_.push_back(p);
        places_.push_back(at);
    }
}

std::uint32_t PhysicsWorld::bucket_of(const Grid& g, int cx, int cy) {
    if (g.dense) {
        int x = cx - g.x0, y = cy - g.y0;
        if (x < 0 || y < 0 || x >= g.width || y >= g.height) return g.buckets;
        return static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(g.width) +
               static_cast<std::uint32_t>(x);
    }
    auto h =
        static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cy) * 19349663u;
    return (h ^ (h >> 15)) & g.mask;
}

// Decides the grid's shape from the extent of the layer's cells, then orders the layer's
// proxies by the bucket of their lowest cell (large ones last), so that neighbours lie
// near each other once packed.
void PhysicsWorld::order_by_home_cell(Grid& g) {
    const std::size_t small = g.small;
    const int x0 = g.x0, y0 = g.y0, x1 = g.x1, y1 = g.y1;
    const std::int64_t area =
        small ? (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(y1) - y0 + 1)
              : 0;
    g.dense = small > 0 && area <= static_cast<std::int64_t>(4 * small + 64);
    if (g.dense) {
        g.width = x1 - x0 + 1;
        g.height = y1 - y0 + 1;
        g.buckets = static_cast<std::uint32_t>(area);
        g.mask = 0;
    } else {
        g.buckets = std::bit_ceil(
            static_cast<std::uint32_t>(std::max<std::size_t>(16, g.proxies.size() * 2)));
        g.mask = g.buckets - 1;
    }
    const std::uint32_t buckets = g.buckets;
    counts_.assign(buckets + 2, 0);
    g.scratch.clear();
    for (std::uint32_t pi : g.proxies) {
        const Home& h = homes_[pi];
        const std::uint32_t home = h.large ? buckets : bucket_of(g, h.cx, h.cy);
        g.scratch.push_back(home);
        ++counts_[home + 1];
    }
    for (std::uint32_t b = 0; b <= buckets; ++b) counts_[b + 1] += counts_[b];
    ordered_.resize(g.proxies.size());
    for (std::size_t k = 0; k < g.proxies.size(); ++k) {
        ordered_[counts_[g.scratch[k]]++] = g.proxies[k];
    }
    g.proxies.swap(ordered_);
}

// Moves the proxies of every layer some query reads into one array, layer by layer in
// each layer's order: the narrow phase then reads a neighbourhood's proxies from a few
// lines rather than from all over the step's proxies. The proxies are read in the order
// they were made and written to their places: stores scattered over the array do not
// hold the walk up as scattered loads would, once their lines are asked for ahead: at
// 80,000 shapes the stores were waiting for lines not in cache.
void PhysicsWorld::pack_proxies() {
    constexpr std::uint32_t kUnread = 0xFFFFFFFFu;
    // assign() past the capacity takes exactly the size: a crowd one proxy past its peak
    // would allocate again in the next step.
    if (destination_.capacity() < proxies_.size()) destination_.reserve(2 * proxies_.size());
    destination_.assign(proxies_.size(), kUnread);
    std::uint32_t packed = 0;
    for (int l = 0; l < kLayerCount; ++l) {
        Grid& g = grids_[static_cast<std::size_t>(l)];
        if (!queried_[static_cast<std::size_t>(l)]) {
            g.proxies.clear();
            continue;
        }
        for (std::uint32_t& pi : g.proxies) {
            destination_[pi] = packed;
            pi = packed++;
        }
    }
    packed_.resize(packed);
    packed_places_.resize(packed);
    const std::size_t n = proxies_.size();
    for (std::size_t pi = 0; pi < n; ++pi) {
        if (pi + 16 < n) {
            const std::uint32_t ahead = destination_[pi + 16];
            if (ahead != kUnread) {
                prefetch_for_write(&packed_[ahead]);
                prefetch_for_write(&packed_places_[ahead]);
            }
        }
        const std::uint32_t to = destination_[pi];
        if (to == kUnread) continue;
        packed_[to] = proxies_[pi];
        packed_places_[to] = places_[pi];
    }
    proxies_.swap(packed_);
    places_.swap(packed_places_);
}

void PhysicsWorld::build_grid(Grid& g) {
    g.scratch.clear();
    g.large.clear();
    const std::uint32_t buckets = g.buckets;
    g.start.assign(buckets + 2, 0);
    for (std::uint32_t pi : g.proxies) {
        const Place& p = places_[pi];
        if (is_large(p.cx0, p.cy0, p.cx1, p.cy1)) {
            g.large.push_back(pi);
            continue;
        }
        for (int cy = p.cy0; cy <= p.cy1; ++cy) {
            for (int cx = p.cx0; cx <= p.cx1; ++cx) {
                std::uint32_t b = bucket_of(g, cx, cy);
                g.scratch.push_back(b);
                ++g.start[b + 1];
            }
        }
    }
    for (std::uint32_t b = 0; b < buckets; ++b) g.start[b + 1] += g.start[b];
    g.entries.resize(g.scratch.size());
    std::size_t k = 0;
    for (std::uint32_t pi : g.proxies) {
        const Place& p = places_[pi];
        if (is_large(p.cx0, p.cy0, p.cx1, p.cy1)) continue;
        const Aabb& bounds = proxies_[pi].bounds;
        for (int cy = p.cy0; cy <= p.cy1; ++cy) {
            for (int cx = p.cx0; cx <= p.cx1; ++cx) {
                g.entries[g.start[g.scratch[k++]]++] =
                    Entry{bounds, cx, cy, pi,
                          (cx == p.cx0 ? kLowestColumn : 0u) | (cy == p.cy0 ? kLowestRow : 0u)};
            }
        }
    }
    // The fill moved every start to its bucket's end; shift back by one bucket.
    for (std::uint32_t b = buckets; b > 0; --b) g.start[b] = g.start[b - 1];
    g.start[0] = 0;
    g.start[buckets + 1] = g.start[buckets];  // the empty bucket off the dense grid's edge
}

void PhysicsWorld::query(const Plan& plan) {
    const bool same_layer = plan.same_layer;
    const Grid& target = grids_[plan.target];
    auto test = [&](std::uint32_t ai, std::uint32_t bi) {
        const Proxy& a = proxies_[ai];
        const Proxy& b = proxies_[bi];
        if (a.entity == b.entity) return;
        if (!aabb_overlap(a.bounds, b.bounds)) return;
        if (!overlap(geometry_of_proxy(a), geometry_of_proxy(b))) return;
        const std::uint64_t key = pair_key(a.uid, b.uid);
        found_.push_back(a.uid < b.uid ? Found{key, ai, bi} : Found{key, bi, ai});
    };

    const Grid& own = grids_[plan.querier];
    if (!plan.use_grid) {
        for (std::uint32_t ai : own.proxies) {
            const Proxy& a = proxies_[ai];
            for (std::uint32_t bi : target.proxies) {
                if (aabb_overlap(a.bounds, proxies_[bi].bounds)) test(ai, bi);
            }
        }
        return;
    }
    const bool dense = target.dense;
    auto grid_query = [&](std::uint32_t ai) {
        const Place& a = places_[ai];
        const Aabb& bounds = proxies_[ai].bounds;
        if (!same_layer) {
            for (std::uint32_t bi : target.large) test(ai, bi);
        }
        for (int cy = a.cy0; cy <= a.cy1; ++cy) {
            for (int cx = a.cx0; cx <= a.cx1; ++cx) {
                std::uint32_t bucket = bucket_of(target, cx, cy);
                const Entry* e = target.entries.data() + target.start[bucket];
                const Entry* end = target.entries.data() + target.start[bucket + 1];
                // Each pair is tested once: in the lowest cell both cover, the one where
                // each axis is the lowest of one of them.
                const bool column = a.cx0 == cx, row = a.cy0 == cy;
                for (; e != end; ++e) {
                    if (!dense && (e->cx != cx || e->cy != cy)) continue;  // another cell
                    if (same_layer && e->proxy <= ai) continue;
                    if (!(column || (e->lowest & kLowestColumn))) continue;
                    if (!(row || (e->lowest & kLowestRow))) continue;
                    if (!aabb_overlap(bounds, e->bounds)) continue;
                    test(ai, e->proxy);
                }
            }
        }
    };
    // In the order of their lowest cells (order_by_home_cell): shapes that share a cell
    // query the same neighbourhood one after the other, while it is still in cache. Large
    // queriers, which are in no grid, test every shape of the target directly.
    for (std::uint32_t ai : own.proxies) {
        const Place& a = places_[ai];
        if (!is_large(a.cx0, a.cy0, a.cx1, a.cy1)) {
            grid_query(ai);
            continue;
        }
        for (std::uint32_t bi : target.proxies) {
            if (bi == ai) continue;
            const Place& b = places_[bi];
            if (same_layer && bi < ai && is_large(b.cx0, b.cy0, b.cx1, b.cy1)) continue;
            test(ai, bi);
        }
    }
}

// Sorts this step's pairs by key (radix sort: linear, and no allocation once the buffers
// have grown). Only the bits the uids use are sorted: both halves of the key squeezed to
// the width of the largest uid.
void PhysicsWorld::sort_found() {
    const std::size_t n = found_.size();
    if (n < 64) {
        std::sort(found_.begin(), found_.end(),
                  [](const Found& x, const Found& y) { return x.key < y.key; });
        return;
    }
    // No pair holds a uid above the largest of the step's proxies, so no walk finds it.
    const int width = std::bit_width(largest_uid_);
    const int bits = 2 * width;
    constexpr int kMaxDigit = 12;
    const int passes = (bits + kMaxDigit - 1) / kMaxDigit;
    const int digit = (bits + passes - 1) / passes;
    const std::uint64_t digit_mask = (std::uint64_t{1} << digit) - 1;
    auto squeezed = [width](std::uint64_t key) {
        return ((key >> 32) << width) | (key & 0xFFFFFFFFull);
    };
    // The two arrays trade places each pass: give both the room found_ has grown to.
    if (found_scratch_.capacity() < found_.capacity()) found_scratch_.reserve(found_.capacity());
    found_scratch_.resize(n);
    // One read counts every pass's digits: each pass then reads the pairs once, not twice.
    const std::size_t stride = (std::size_t{1} << digit) + 1;
    radix_counts_.assign(stride * static_cast<std::size_t>(passes), 0);
    for (const Found& f : found_) {
        const std::uint64_t key = squeezed(f.key);
        for (int pass = 0; pass < passes; ++pass) {
            ++radix_counts_[stride * static_cast<std::size_t>(pass) +
                            ((key >> (pass * digit)) & digit_mask) + 1];
        }
    }
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digit;
        std::uint32_t* count = radix_counts_.data() + stride * static_cast<std::size_t>(pass);
        for (std::size_t d = 1; d < stride; ++d) count[d] += count[d - 1];
        for (const Found& f : found_) {
            found_scratch_[count[(squeezed(f.key) >> shift) & digit_mask]++] = f;
        }
        found_.swap(found_scratch_);
    }
}

// One walk of this step's sorted pairs beside the last step's: the pairs new this step
// begin, already in the order they go out.
void PhysicsWorld::find_begins() {
    current_keys_.clear();
    begins_.clear();
    std::size_t p = 0;
    const std::size_t previous = previous_keys_.size();
    for (const Found& f : found_) {
        if (!current_keys_.empty() && current_keys_.back() == f.key) continue;
        current_keys_.push_back(f.key);
        while (p < previous && previous_keys_[p] < f.key) ++p;
        if (p < previous && previous_keys_[p] == f.key) continue;
        begins_.push_back(f);
    }
}

void PhysicsWorld::deliver(World& world) {
    if (begins_.empty()) return;
    const std::size_t n = begins_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A burst of begins (a crowd hit at once, a heap of gems collected) visits entities
        // and behaviours scattered on the heap: ask for the coming pairs' ahead.
        // Each ask needs the line the one before brought in, so they run at four distances.
        if (i + 32 < n) {
            const Found& ahead = begins_[i + 32];
            prefetch(&proxies_[ahead.a]);
            prefetch(&proxies_[ahead.b]);
            prefetch(&places_[ahead.a]);
            prefetch(&places_[ahead.b]);
        }
        if (i + 16 < n) {
            const Found& ahead = begins_[i + 16];
            // The behaviour list sits on the entity's second line, past what the step reads.
            for (const Entity* e : {proxies_[ahead.a].entity, proxies_[ahead.b].entity}) {
                prefetch(e);
                prefetch(&e->behaviours());
            }
            prefetch(places_[ahead.a].shape);
            prefetch(places_[ahead.b].shape);
        }
        if (i + 8 < n) {
            const Found& ahead = begins_[i + 8];
            prefetch(proxies_[ahead.a].entity->behaviours().data());
            prefetch(proxies_[ahead.b].entity->behaviours().data());
        }
        if (i + 4 < n) {
            const Found& ahead = begins_[i + 4];
            for (const Entity* e : {proxies_[ahead.a].entity, proxies_[ahead.b].entity}) {
                const auto& list = e->behaviours();
                for (std::size_t k = 0; k < list.size() && k < 4; ++k) {
                    prefetch(list[k].get());
                }
            }
        }
        const Found& bg = begins_[i];
        const Proxy& pa = proxies_[bg.a];
        const Proxy& pb = proxies_[bg.b];
        Shape& sa = *places_[bg.a].shape;
        Shape& sb = *places_[bg.b].shape;
        auto still_valid = [&] {
            return sa.registered() && sb.registered() && sa.uid() == pa.uid && sb.uid() == pb.uid &&
                   layers_meet(sa.entity().layer(), sb.entity().layer());
        };
        if (!still_valid()) continue;
        world.deliver_overlap(sa.entity(), Overlap{sb.entity(), sb.kind(), sa, sb}, still_valid);
        world.deliver_overlap(sb.entity(), Overlap{sa.entity(), sa.kind(), sb, sa}, still_valid);
    }
}

void PhysicsWorld::screen_cleared(World&) {
    previous_keys_.clear();
    current_keys_.clear();
    found_.clear();
    begins_.clear();
    proxies_.clear();
    places_.clear();
}

}  // namespace engine
