// engine/scene: the base of everything attached to an entity.
//
// Lifecycle, driven by the World (all hooks optional and private):
//   on_create  at once when the entity is created (after a screen build: once the whole
//              screen is built, so references the builder sets are in place);
//   on_show    after on_create when the entity is active, and whenever it or this
//              behaviour becomes active/enabled again;
//   on_start   once, before the behaviour's first frame or physics step, so the
//              creator's calls right after creation (aiming, SetData) come first;
//   on_frame   every frame (scaled delta, 0 while paused);
//   on_step    every fixed step of 0.02 s;
//   on_overlap when one of the entity's shapes begins to overlap another shape;
//   on_hide    when it or this behaviour becomes inactive/disabled, and before on_destroy;
//   on_destroy when the entity is destroyed; its routines are stopped right after.
// Deactivating an entity also stops its behaviours' routines.
// Behaviours are copied by value when a template is cloned: derive from Cloneable<T>.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/scene/entity_ref.h"
#include "engine/scene/overlap.h"
#include "engine/time/frame_pool.h"
#include "engine/time/routine.h"
#include "engine/time/scheduler.h"

namespace engine {

class Entity;
class World;

// The blocks behaviours (and what they keep beside them, through SceneAllocator) come from:
// a steady battle makes and frees the same kinds of projectiles, enemies and gems, so once
// the crowd has peaked, making one allocates nothing. Process-wide, main thread only; never
// freed, so that a behaviour freed during static destruction still finds it.
BlockPool& scene_blocks();

// A std allocator over scene_blocks(), for the buffers a behaviour copies from its template.
template <class T>
struct SceneAllocator {
    using value_type = T;
    SceneAllocator() = default;
    template <class U>
    SceneAllocator(const SceneAllocator<U>&) {}  // NOLINT
    T* allocate(std::size_t n) { return static_cast<T*>(scene_blocks().allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { scene_blocks().release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SceneAllocator<U>&) const {
        return true;
    }
};

class Behaviour {
public:
    static void* operator new(std::size_t n) { return scene_blocks().allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { scene_blocks().release(p, n); }

    Behaviour() = default;
    virtual ~Behaviour() = default;
    // Copies carry the design-time fields of derived classes, never engine bookkeeping.
    Behaviour(const Behaviour&) {}
    Behaviour& operator=(const Behaviour&) = delete;

    virtual std::unique_ptr<Behaviour> clone() const = 0;

    Entity& entity() const { return *entity_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and on an active entity.
    bool active_and_enabled() const;

    // Starts a routine owned by this behaviour; see engine/time/routine.h.
    RoutineHandle start(Routine r);
    void stop(RoutineHandle h);
    void stop_all_routines();
    bool is_running(RoutineHandle h) const;

protected:
    // Engine components that need no per-frame or per-step call opt out of them.
    void skip_frame_steps() { wants_frame_ = false; }
    void skip_physics_steps() { wants_step_ = false; }

private:
    friend class World;
    friend class Entity;

    virtual void on_create() {}
    virtual void on_show() {}
    virtual void on_start() {}
    // Not overridden: the World stops calling them after the first time.
    virtual void on_frame() { wants_frame_ = false; }
    virtual void on_step() { wants_step_ = false; }
    virtual void on_overlap(const Overlap&) {}
    virtual void on_hide() {}
    virtual void on_destroy() {}

    Entity* entity_ = nullptr;
    RoutineOwner routines_;
    std::uint32_t start_index_ = 0xFFFFFFFFu;  // in the World's lists, while listed
    std::uint32_t frame_index_ = 0xFFFFFFFFu;
    std::uint32_t step_index_ = 0xFFFFFFFFu;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool shown_ = false;
    bool wants_frame_ = true;
    bool wants_step_ = true;
};

// CRTP helper that gives a behaviour its clone(): class Foo : public Cloneable<Foo> {...};
// For a subclass of another behaviour: class Bar : public Cloneable<Bar, Foo> {...};
template <class Derived, class Base = Behaviour>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Behaviour> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A handle to a behaviour on another entity; empty once that entity is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* b) : ptr_(b) {  // NOLINT
        if (b) entity_ = EntityRef(b->entity());
    }
    Ref(T& b) : Ref(&b) {}  // NOLINT

    explicit operator bool() const { return ptr_ && entity_; }
    T* get() const { return entity_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    EntityRef entity() const { return entity_; }

private:
    T* ptr_ = nullptr;
    EntityRef entity_;
};

}  // namespace engine
