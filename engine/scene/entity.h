// engine/scene: entities: name, tag, layer, active flag, transform, children, behaviours.
// Entities are made by World::create or World::instantiate and freed by the World; game
// code holds EntityRef (or Ref<T>) across frames, raw pointers only within a call.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/transform.h"

namespace engine {

class World;

// From the scene pool, like the behaviours themselves: a copy's list costs no allocation.
using BehaviourList =
    std::vector<std::unique_ptr<Behaviour>, SceneAllocator<std::unique_ptr<Behaviour>>>;

class alignas(64) Entity {
public:
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    ~Entity();

    // From the scene pool, like behaviours; its blocks are 64-byte aligned.
    static void* operator new(std::size_t n, std::align_val_t) {
        return scene_blocks().allocate(n);
    }
    static void operator delete(void* p, std::size_t n, std::align_val_t) noexcept {
        scene_blocks().release(p, n);
    }

    World& world() const { return *world_; }
    std::uint64_t id() const { return id_; }
    EntityRef ref() { return EntityRef(this); }
    bool is_prototype() const { return prototype_; }
    bool destroyed() const { return destroyed_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    // Own flag, and whether it and every ancestor are active.
    bool active_self() const { return active_self_; }
    bool active() const { return active_; }
    void set_active(bool on);

    // --- transform -------------------------------------------------------------------
    const Pose& local_pose() const { return local_; }
    Pose pose() const;  // world pose

    Vec3 local_position() const { return local_.position; }
    void set_local_position(Vec3 p) { local_.position = p; }
    Vec3 position() const;
    void set_position(Vec3 p);
    void set_position(Vec2 p) { set_position(Vec3{p, position().z}); }

    float local_rotation() const { return local_.rotation; }
    bool local_mirrored() const { return local_.mirrored; }
    void set_local_rotation(float degrees, bool mirrored = false);
    float rotation() const { return pose().rotation; }
    bool mirrored() const { return pose().mirrored; }
    void set_rotation(float degrees, bool mirrored = false);
    void rotate(float degrees);
    void rotate_around(Vec2 point, float degrees);

    Vec3 local_scale() const { return local_.scale; }
    void set_local_scale(Vec3 s) { local_.scale = s; }
    Vec3 lossy_scale() const { return pose().scale; }

    Vec2 up() const { return pose().up(); }
    Vec2 right() const { return pose().right(); }
    // Turns the entity (keeping its mirror flag) so that up() points along dir.
    void set_up(Vec2 dir);

    Vec2 transform_point(Vec2 local) const { return pose().apply(local); }
    Vec2 inverse_transform_point(Vec2 world) const { return pose().apply_inverse(world); }

    // --- hierarchy -----------------------------------------------------------------
    Entity* parent() const { return parent_; }
    // In the order they were added. A child that leaves only marks its place, so that a
    // death costs the same in any crowd; the list is closed up here, before anyone reads it.
    const std::vector<Entity*>& children() const {
        if (child_holes_ > 0) close_up_children();
        return children_;
    }
    // The same children in the same order, with null where one has left since the list last
    // closed up: for a reader of a large container every step (the weapons' enemy list) that
    // skips nulls, so that a death there costs nothing in proportion to the crowd. Empty
    // exactly when children() is.
    const std::vector<Entity*>& child_slots() const { return children_; }
    std::size_t child_count() const { return children_.size() - child_holes_; }
    Entity* find_child(std::string_view name) const;
    // Re-parents; by default the world pose is kept. nullptr makes it a root.
    void set_parent(Entity* parent, bool keep_world_pose = true);
    // Creates a child: a live entity, or a prototype child when this is a prototype.
    Entity& create_child(std::string name);

    // --- behaviours ----------------------------------------------------------------
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>, "add<T> needs a Behaviour");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    // The first behaviour of exactly type T; failing that, the first that is a T (a base
    // class or interface asked for); null when none is.
    template <class T>
    T* get() const {
        // The exact type is what hit and pickup handlers ask for thousands of times a step,
        // and comparing types is far cheaper than a cast. The type records are compared by
        // address: type_info's == falls back to comparing the names as strings whenever they
        // differ. The game links statically, so each type has one record; where it did not,
        // the cast below still finds the behaviour.
        if constexpr (requires(Behaviour * b) { static_cast<T*>(b); }) {
            for (auto& b : behaviours_) {
                // Named first: Clang warns of typeid on an expression that calls a function.
                const Behaviour& behaviour = *b;
                if (&typeid(behaviour) == &typeid(T)) return static_cast<T*>(b.get());
            }
            if constexpr (std::is_final_v<T>) return nullptr;
        }
        for (auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* get_in_children() const {
        if (auto* t = get<T>()) return t;
        for (Entity* c : children_) {
            if (!c) continue;
            if (auto* t = c->get_in_children<T>()) return t;
        }
        return nullptr;
    }
    const BehaviourList& behaviours() const { return behaviours_; }

private:
    friend class World;
    friend class Behaviour;
    friend class EntityRef;
    Entity(World& world, std::uint64_t id, std::string_view name, bool prototype);
    // Makes a freed entity as good as new under another id, keeping what its lists and
    // strings have room for (World reuses freed entities so that making one allocates nothing).
    void clear_for_reuse();
    void reuse(std::uint64_t id, std::string_view name);

    void attach(std::unique_ptr<Behaviour> b);
    void refresh_active(bool parent_active);
    void add_child(Entity& c);
    void drop_child(Entity& c);
    void close_up_children() const;

    // What every step reads of thousands of entities (pose, parent, layer, flags) comes first
    // and fits one cache line; the class is line-aligned so that it never straddles two.
    Pose local_;
    Entity* parent_ = nullptr;
    World* world_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_ = true;
    bool prototype_ = false;
    bool destroyed_ = false;
    bool tag_indexed_ = false;
    std::uint32_t live_index_ = 0xFFFFFFFFu;
    std::uint64_t id_;
    EntitySlot* slot_ = nullptr;
    // Its key in the parent's child list and its place in the tag index's list for tag_.
    std::uint64_t child_key_ = 0;
    // Where it was put in the parent's list: still its place until the list closes up, so a
    // leaving child is found with one read, not a search of a large crowd's keys.
    std::uint32_t child_place_ = 0;
    std::uint32_t tag_index_ = 0xFFFFFFFFu;
    mutable std::uint32_t child_holes_ = 0;
    BehaviourList behaviours_;
    // The children with a rising key each, null where one left. Keys, not places, so that
    // closing up the list moves two arrays and writes to no child.
    mutable std::vector<Entity*> children_;
    mutable std::vector<std::uint64_t> child_keys_;
    std::uint64_t next_child_key_ = 0;
    std::string name_;
    std::string tag_;
};

static_assert(alignof(Entity) <= 64, "scene blocks are 64-byte aligned");

// Asked of thousands of behaviours a step: inline, so only the entity's one line is read.
inline World& Behaviour::world() const {
    return entity_->world();
}
inline bool Behaviour::active_and_enabled() const {
    return enabled_ && entity_ && entity_->active() && !entity_->destroyed();
}

inline EntityRef::EntityRef(Entity* e) {
    if (e && e->slot_ && !e->destroyed()) {
        slot_ = e->slot_;
        generation_ = e->slot_->generation;
    }
}

}  // namespace engine
