// engine/physics: the physics system: bodies move, then begin-overlaps are found and told.
//
// Each fixed step (after the behaviours' physics steps): every body moves by its velocity;
// every shown shape is placed into the uniform grid of its entity's layer; for each pair of
// layers that meet, the smaller layer's shapes query the other layer's grid; pairs that
// overlap now but did not last step begin. Begin events go out ordered by the pair's shape
// uids (older shape first), to every behaviour of the first entity and then the second,
// each checked again just before it is handed over: a callback that destroys an entity,
// hides a shape or moves it to a layer that no longer meets drops what is left of its pairs.
// Layers that never meet cost nothing. A steady scene allocates nothing per step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/shapes.h"
#include "engine/scene/world.h"

namespace engine {

constexpr int kLayerCount = 32;

struct Aabb {
    Vec2 min;
    Vec2 max;
};

class PhysicsWorld final : public System {
public:
    PhysicsWorld();

    // The layer matrix: symmetric; nothing meets by default.
    void set_layers_meet(int a, int b, bool meet);
    bool layers_meet(int a, int b) const;
    void set_cell_size(float units) { cell_size_ = units > 0.01f ? units : 0.01f; }
    float cell_size() const { return cell_size_; }

    // Shapes whose area holds the point now (touch picking), whatever layers they meet.
    std::vector<Shape*> shapes_at(Vec2 point, std::uint32_t layer_mask = 0xFFFFFFFFu) const;

    std::size_t shape_count() const { return shapes_.size(); }
    std::size_t overlapping_pairs() const { return current_keys_.size(); }
    // Shapes on `layer` as the last step found them; 0 for a layer out of range.
    std::size_t layer_shape_count(int layer) const {
        return layer >= 0 && layer < kLayerCount ? layer_counts_[static_cast<std::size_t>(layer)]
                                                 : 0;
    }
    // Every pair overlapping after the last step, as (uid, uid) with the smaller first.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> overlapping_uid_pairs() const;

    void fixed_step(World& world) override;
    void screen_cleared(World& world) override;

    // World-space geometry of a shape now (for tests and drawing debug outlines).
    struct Geometry {
        ShapeKind kind = ShapeKind::Box;
        Vec2 center;        // box and circle
        Vec2 axis_x{1, 0};  // box: unit axes
        Vec2 axis_y{0, 1};
        Vec2 half{};       // box half extents along its axes
        float radius = 0;  // circle
        Vec2 a, b;         // edge
        Aabb bounds;
    };
    static Geometry geometry_of(const Shape& s);
    static bool overlap(const Geometry& a, const Geometry& b);

private:
    friend class Shape;
    friend class Body;

    // What the narrow phase reads of a shape, one line each: the packed form of Geometry
    // (geometry_of_proxy unpacks it); where the shape is, and which, is kept apart (Place).
    struct alignas(64) Proxy {
        Aabb bounds;
        Vec2 center;  // box, circle; edge: a
        Vec2 u;       // box: axis_x; edge: b
        Vec2 v;       // box: axis_y
        Vec2 half;    // box: half extents; circle: radius in x
        Entity* entity;
        std::uint32_t uid;
        ShapeKind kind;
    };
    struct Place {
        Shape* shape;
        int cx0, cy0, cx1, cy1;  // cell range covered
    };
    // One (shape, cell) insertion, carrying what the broad phase tests so that a candidate
    // rejected there costs no visit to its proxy; half a line, so none straddles two.
    struct Entry {
        Aabb bounds;
        int cx, cy;  // the cell this entry was inserted for (a hashed bucket holds several)
        std::uint32_t proxy;
        std::uint32_t lowest;  // kLowestColumn | kLowestRow: the cell is the shape's lowest
    };
    static constexpr std::uint32_t kLowestColumn = 1, kLowestRow = 2;
    struct Grid {
        std::vector<std::uint32_t> proxies;  // proxy indices of this layer
        std::vector<std::uint32_t> start;    // bucket -> first entry (counting sort)
        std::vector<Entry> entries;          // grouped by bucket
        std::vector<std::uint32_t> scratch;  // bucket of each (proxy, cell) insertion
        std::vector<std::uint32_t> large;    // proxies covering too many cells for the grid
        std::uint32_t mask = 0;
        // Dense when the layer's cells fit a small rectangle: buckets are cells in row order,
        // so neighbours sit side by side in memory. Otherwise hashed (mask).
        bool dense = false;
        int x0 = 0, y0 = 0, width = 0, height = 0;
        int x1 = 0, y1 = 0;         // with x0, y0: the extent of the layer's cells this step
        std::uint32_t small = 0;    // proxies in the grid (not large)
        std::uint32_t buckets = 0;  // bucket `buckets` is always empty
    };
    // A pair found this step: its key (smaller uid high) and its proxies, a the smaller uid.
    struct Found {
        std::uint64_t key;
        std::uint32_t a, b;
    };
    void add_shape(Shape& s);
    void remove_shape(Shape& s);
    void add_body(Body& b);
    void remove_body(Body& b);
    struct Plan {
        int querier, target;
        bool same_layer, use_grid;
    };
    void plan_queries();
    void build_proxies();
    void order_by_home_cell(Grid& g);
    void pack_proxies();
    void build_grid(Grid& g);
    void query(const Plan& plan);
    void sort_found();
    void find_begins();
    void deliver(World& world);
    static std::uint32_t bucket_of(const Grid& g, int cx, int cy);
    static Geometry geometry_of_proxy(const Proxy& p);

    std::array<std::uint32_t, kLayerCount> meets_{};
    float cell_size_ = 1.0f;
    std::vector<Shape*> shapes_;
    std::vector<Body*> bodies_;
    std::vector<Proxy> proxies_;
    std::vector<Place> places_;  // by proxy
    std::array<Grid, kLayerCount> grids_;
    std::array<std::uint32_t, kLayerCount> layer_counts_{};
    std::array<bool, kLayerCount> needs_grid_{};
    std::array<bool, kLayerCount> queried_{};       // in some plan this step
    std::array<bool, kLayerCount> grid_querier_{};  // queries a grid this step
    std::vector<Plan> plans_;
    // A proxy's lowest cell, and whether it is too large for the grid.
    struct Home {
        int cx, cy;
        bool large;
    };
    std::vector<Home> homes_;    // by proxy, in shape order
    std::vector<Proxy> packed_;  // buffers of the step before, reused
    std::vector<Place> packed_places_;
    std::vector<std::uint32_t> destination_;  // by proxy: where packing puts it
    std::vector<std::uint32_t> counts_;       // counting sort of a layer's home cells
    std::vector<std::uint32_t> ordered_;      // a layer's proxies by home cell
    std::vector<Found> found_, found_scratch_;
    std::vector<std::uint32_t> radix_counts_;  // sort_found: every pass's digit counts
    std::uint32_t largest_uid_ = 0;            // of this step's proxies
    std::vector<std::uint64_t> previous_keys_, current_keys_;  // sorted
    std::vector<Found> begins_;
    std::uint32_t next_uid_ = 1;
};

}  // namespace engine
