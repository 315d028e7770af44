// engine/scene: every entity's local pose, parent and layer, in arrays owned by its World.
//
// Each entity has a slot here for as long as the entity object lives (the World reuses freed
// entities, and a reused one keeps its slot), so a shape or renderer can note its entity's
// slot once and the per-step walks (the physics proxies, the render samples) read poses from
// these arrays without touching the entity. A parent is a slot too: it never moves either.
// Slots are handed out in the order entity objects are made, as the pool lays the entities.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/hints.h"
#include "engine/core/math.h"
#include "engine/scene/transform.h"

namespace engine {

class PoseTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // A new slot: identity pose, no parent, layer 0.
    std::uint32_t add();
    // Back to a new slot's state, for an entity made again.
    void reset(std::uint32_t s);
    std::size_t size() const { return local_.size(); }

    Pose& local(std::uint32_t s) { return local_[s]; }
    const Pose& local(std::uint32_t s) const { return local_[s]; }
    std::uint32_t parent(std::uint32_t s) const { return parent_[s]; }
    void set_parent(std::uint32_t s, std::uint32_t p) { parent_[s] = p; }
    int layer(std::uint32_t s) const { return layer_[s]; }
    void set_layer(std::uint32_t s, int layer) { layer_[s] = layer; }

    // For a walk that will read slot s soon: asks for its entries in all three arrays.
    ENGINE_ALWAYS_INLINE void prefetch_slot(std::uint32_t s) const {
        prefetch(&local_[s]);
        prefetch(&parent_[s]);
        prefetch(&layer_[s]);
    }

    // The world pose: each parent's composed in from the root down.
    Pose world(std::uint32_t s) const {
        const std::uint32_t p = parent_[s];
        if (p == kNone) return local_[s];
        return compose(world(p), local_[s]);
    }
    // The world position; the same figures as world(s).position. A root's is read inline:
    // most of a crowd are roots.
    Vec3 position(std::uint32_t s) const {
        return parent_[s] == kNone ? local_[s].position : position_under_parents(s);
    }
    // What set_position leaves in the local position for world position `p`.
    Vec3 local_position_for(std::uint32_t s, Vec3 p) const {
        return parent_[s] == kNone ? p : local_position_under_parents(s, p);
    }
    // True when no ancestor turns, mirrors or scales: local rotation is world rotation.
    bool plain_chain(std::uint32_t s) const;

private:
    Vec3 position_under_parents(std::uint32_t s) const;
    Vec3 local_position_under_parents(std::uint32_t s, Vec3 p) const;

    std::vector<Pose> local_;
    std::vector<std::uint32_t> parent_;
    std::vector<int> layer_;
};

}  // namespace engine
