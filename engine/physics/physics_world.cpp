// Design note: the broad phase is rebuilt from scratch every step, because in this game
// nearly everything moves every step (enemies chase, swords fly). Each layer gets a hashed
// uniform grid built by counting sort into flat arrays; a pair met in several shared cells
// is tested only in the lowest shared cell, so no per-pair dedupe is needed. Begin events
// come from comparing this step's pair set with the last one (two open-addressing tables
// that swap roles). Shapes covering very many cells skip the grid and are tested directly.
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

float abs_dot(Vec2 a, Vec2 b) { return std::fabs(dot(a, b)); }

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

bool separated(Interval x, Interval y) { return x.hi <= y.lo || y.hi <= x.lo; }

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
    for (std::uint64_t k : current_.slots) {
        if (k) out.emplace_back(static_cast<std::uint32_t>(k >> 32), static_cast<std::uint32_t>(k));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// --- pair sets -------------------------------------------------------------------------

namespace {
// Every bit of the key reaches the slot (the splitmix64 finaliser). A plain multiply keeps
// its low bits from the key's low half only, and one shape's many partners (the player
// against a few thousand gems, uids a few apart) then pile into a few slots, probed in turn.
std::size_t slot_of(std::uint64_t key, std::size_t mask) {
    key ^= key >> 30;
    key *= 0xBF58476D1CE4E5B9ull;
    key ^= key >> 27;
    key *= 0x94D049BB133111EBull;
    key ^= key >> 31;
    return static_cast<std::size_t>(key) & mask;
}
}  // namespace

void PhysicsWorld::PairSet::reset(std::size_t expected) {
    std::size_t size = std::bit_ceil(std::max<std::size_t>(64, expected * 2));
    if (slots.size() < size) {
        slots.assign(size, 0);
    } else {
        std::fill(slots.begin(), slots.end(), 0);
    }
    count = 0;
}

bool PhysicsWorld::PairSet::insert(std::uint64_t key) {
    if ((count + 1) * 2 > slots.size()) {
        std::vector<std::uint64_t> old;
        old.swap(slots);
        slots.assign(std::max<std::size_t>(64, old.size() * 2), 0);
        count = 0;
        for (std::uint64_t k : old) {
            if (k) insert(k);
        }
    }
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = slot_of(key, mask);; i = (i + 1) & mask) {
        if (slots[i] == key) return false;
        if (slots[i] == 0) {
            slots[i] = key;
            ++count;
            return true;
        }
    }
}

bool PhysicsWorld::PairSet::contains(std::uint64_t key) const {
    if (slots.empty()) return false;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = slot_of(key, mask);; i = (i + 1) & mask) {
        if (slots[i] == key) return true;
        if (slots[i] == 0) return false;
    }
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
    for (int l = 0; l < kLayerCount; ++l) {
        if (needs_grid_[l]) build_grid(grids_[l]);
    }
    std::swap(previous_, current_);
    current_.reset(previous_.count);
    begins_.clear();
    for (const Plan& plan : plans_) query(plan);
    pair_count_ = current_.count;
    deliver(world);
}

// A handful of queriers against a big layer (the player against every enemy's contact
// shape) test directly: cheaper than building the big layer's grid.
constexpr std::uint32_t kDirectQueriers = 8;

void PhysicsWorld::plan_queries() {
    needs_grid_.fill(false);
    plans_.clear();
    // Layer pairs with nobody on one side cost nothing: no queries, no grid.
    for (int a = 0; a < kLayerCount; ++a) {
        for (int b = a; b < kLayerCount; ++b) {
            if (!layers_meet(a, b) || layer_counts_[a] == 0 || layer_counts_[b] == 0) continue;
            if (a == b && layer_counts_[a] < 2) continue;
            Plan p{a, b, a == b, true};
            if (a != b && layer_counts_[b] < layer_counts_[a]) std::swap(p.querier, p.target);
            if (!p.same_layer && layer_counts_[p.querier] <= kDirectQueriers) p.use_grid = false;
            if (p.use_grid) needs_grid_[p.target] = true;
            plans_.push_back(p);
        }
    }
}

// One walk over the shapes counts each layer and places every shape whose layer meets any
// other: the shapes and their entities lie scattered on the heap, and a second walk would
// miss the cache all over again.
void PhysicsWorld::build_proxies() {
    proxies_.clear();
    layer_counts_.fill(0);
    for (Grid& g : grids_) {
        g.proxies.clear();
        g.entries.clear();
        g.large.clear();
        g.mask = 0;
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
        Proxy p;
        p.g = geometry_of(*s);
        p.shape = s;
        p.entity = &s->entity();
        p.uid = s->uid();
        p.layer = layer;
        p.cx0 = cell_of(p.g.bounds.min.x, inv);
        p.cy0 = cell_of(p.g.bounds.min.y, inv);
        p.cx1 = cell_of(p.g.bounds.max.x, inv);
        p.cy1 = cell_of(p.g.bounds.max.y, inv);
        grids_[layer].proxies.push_back(static_cast<std::uint32_t>(proxies_.size()));
        proxies_.push_back(p);
    }
}

std::uint32_t PhysicsWorld::bucket_of(const Grid& g, int cx, int cy) {
    if (g.dense) {
        int x = cx - g.x0, y = cy - g.y0;
        if (x < 0 || y < 0 || x >= g.width || y >= g.height) return g.buckets;
        return static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(g.width) +
               static_cast<std::uint32_t>(x);
    }
    auto h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cy) * 19349663u;
    return (h ^ (h >> 15)) & g.mask;
}

void PhysicsWorld::build_grid(Grid& g) {
    g.scratch.clear();
    g.large.clear();
    // The extent of the layer's cells decides between a dense and a hashed grid.
    constexpr int kHi = std::numeric_limits<int>::max(), kLo = std::numeric_limits<int>::min();
    int x0 = kHi, y0 = kHi, x1 = kLo, y1 = kLo;
    std::size_t small = 0;
    for (std::uint32_t pi : g.proxies) {
        const Proxy& p = proxies_[pi];
        if (is_large(p.cx0, p.cy0, p.cx1, p.cy1)) continue;
        ++small;
        x0 = std::min(x0, p.cx0);
        y0 = std::min(y0, p.cy0);
        x1 = std::max(x1, p.cx1);
        y1 = std::max(y1, p.cy1);
    }
    const std::int64_t area = small ? (static_cast<std::int64_t>(x1) - x0 + 1) *
                                          (static_cast<std::int64_t>(y1) - y0 + 1)
                                    : 0;
    g.dense = small > 0 && area <= static_cast<std::int64_t>(4 * small + 64);
    if (g.dense) {
        g.x0 = x0;
        g.y0 = y0;
        g.width = x1 - x0 + 1;
        g.height = y1 - y0 + 1;
        g.buckets = static_cast<std::uint32_t>(area);
    } else {
        g.buckets = std::bit_ceil(static_cast<std::uint32_t>(std::max<std::size_t>(16, g.proxies.size() * 2)));
        g.mask = g.buckets - 1;
    }
    const std::uint32_t buckets = g.buckets;
    g.start.assign(buckets + 2, 0);
    for (std::uint32_t pi : g.proxies) {
        const Proxy& p = proxies_[pi];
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
        const Proxy& p = proxies_[pi];
        if (is_large(p.cx0, p.cy0, p.cx1, p.cy1)) continue;
        for (int cy = p.cy0; cy <= p.cy1; ++cy) {
            for (int cx = p.cx0; cx <= p.cx1; ++cx) {
                g.entries[g.start[g.scratch[k++]]++] = Entry{p.g.bounds, cx, cy, p.cx0, p.cy0, pi};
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
        if (!aabb_overlap(a.g.bounds, b.g.bounds)) return;
        if (!overlap(a.g, b.g)) return;
        std::uint64_t key = pair_key(a.uid, b.uid);
        if (!current_.insert(key)) return;
        if (previous_.contains(key)) return;
        if (a.uid < b.uid) {
            begins_.push_back(Begin{key, ai, bi});
        } else {
            begins_.push_back(Begin{key, bi, ai});
        }
    };

    const Grid& own = grids_[plan.querier];
    if (!plan.use_grid) {
        for (std::uint32_t ai : own.proxies) {
            const Proxy& a = proxies_[ai];
            for (std::uint32_t bi : target.proxies) {
                if (aabb_overlap(a.g.bounds, proxies_[bi].g.bounds)) test(ai, bi);
            }
        }
        return;
    }
    auto grid_query = [&](std::uint32_t ai) {
        const Proxy& a = proxies_[ai];
        if (!same_layer) {
            for (std::uint32_t bi : target.large) test(ai, bi);
        }
        for (int cy = a.cy0; cy <= a.cy1; ++cy) {
            for (int cx = a.cx0; cx <= a.cx1; ++cx) {
                std::uint32_t bucket = bucket_of(target, cx, cy);
                const Entry* e = target.entries.data() + target.start[bucket];
                const Entry* end = target.entries.data() + target.start[bucket + 1];
                for (; e != end; ++e) {
                    if (e->cx != cx || e->cy != cy) continue;  // another cell, same bucket
                    if (same_layer && e->proxy <= ai) continue;
                    // Test each pair once: in the lowest cell both cover.
                    if (cx != std::max(a.cx0, e->cx0) || cy != std::max(a.cy0, e->cy0)) continue;
                    if (!aabb_overlap(a.g.bounds, e->bounds)) continue;
                    test(ai, e->proxy);
                }
            }
        }
    };
    // Large queriers, which are in no grid, test every shape of the target directly.
    for (std::uint32_t ai : own.large) {
        for (std::uint32_t bi : target.proxies) {
            if (bi == ai) continue;
            const Proxy& b = proxies_[bi];
            if (same_layer && bi < ai && is_large(b.cx0, b.cy0, b.cx1, b.cy1)) continue;
            test(ai, bi);
        }
    }
    // The rest go in grid order, each from its lowest cell: shapes that share a cell query
    // the same neighbourhood one after the other, while it is still in cache. A querier
    // layer without a grid of its own goes in shape order.
    if (needs_grid_[plan.querier]) {
        for (const Entry& home : own.entries) {
            if (home.cx == home.cx0 && home.cy == home.cy0) grid_query(home.proxy);
        }
        return;
    }
    for (std::uint32_t ai : own.proxies) {
        const Proxy& a = proxies_[ai];
        if (is_large(a.cx0, a.cy0, a.cx1, a.cy1)) {
            for (std::uint32_t bi : target.proxies) test(ai, bi);
        } else {
            grid_query(ai);
        }
    }
}

void PhysicsWorld::deliver(World& world) {
    if (begins_.empty()) return;
    std::sort(begins_.begin(), begins_.end(),
              [](const Begin& x, const Begin& y) { return x.key < y.key; });
    const std::size_t n = begins_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A burst of begins (a crowd hit at once, a heap of gems collected) visits entities
        // and behaviours scattered on the heap: ask for the coming pairs' ahead.
        if (i + 8 < n) {
            const Begin& ahead = begins_[i + 8];
            prefetch(proxies_[ahead.a].entity);
            prefetch(proxies_[ahead.b].entity);
        }
        if (i + 4 < n) {
            const Begin& ahead = begins_[i + 4];
            for (const Entity* e : {proxies_[ahead.a].entity, proxies_[ahead.b].entity}) {
                const auto& list = e->behaviours();
                for (std::size_t k = 0; k < list.size() && k < 4; ++k) {
                    prefetch(list[k].get());
                }
            }
        }
        const Begin& bg = begins_[i];
        const Proxy& pa = proxies_[bg.a];
        const Proxy& pb = proxies_[bg.b];
        Shape& sa = *pa.shape;
        Shape& sb = *pb.shape;
        auto still_valid = [&] {
            return sa.registered() && sb.registered() && sa.uid() == pa.uid &&
                   sb.uid() == pb.uid && layers_meet(sa.entity().layer(), sb.entity().layer());
        };
        if (!still_valid()) continue;
        world.deliver_overlap(sa.entity(), Overlap{sb.entity(), sb.kind(), sa, sb}, still_valid);
        world.deliver_overlap(sb.entity(), Overlap{sa.entity(), sa.kind(), sb, sa}, still_valid);
    }
}

void PhysicsWorld::screen_cleared(World&) {
    previous_.reset(0);
    current_.reset(0);
    begins_.clear();
    proxies_.clear();
    pair_count_ = 0;
}

}  // namespace engine
