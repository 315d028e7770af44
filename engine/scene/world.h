// engine/scene: the World runs one screen at a time.
//
// Frame order: input and every behaviour's frame step; then as many fixed steps of 0.02 s
// as the scaled-time accumulator allows, each: due routines resume (in start order),
// due timed destructions, every behaviour's physics step, then the systems (bodies move,
// overlaps are found and their callbacks run); then destroyed entities are freed and a
// requested screen change takes effect. Drawing follows, outside the World.
// Game time lives on the fixed-step timeline only, so the same seed and inputs give the
// same run at any frame rate.
// Several Worlds may live in one process (the tests make one per case), each with its own
// entities, systems, timeline and random numbers; all of them on one thread, since the
// routines' frame pool is shared by the process and not locked.
// Limitations: references between entities inside a template are not remapped on cloning
// (find children by name in on_create instead).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/entity.h"
#include "engine/scene/input.h"
#include "engine/time/game_time.h"
#include "engine/time/scheduler.h"

namespace engine {

class World;
class PhysicsWorld;

// Engine services that run inside the frame (physics, animation). Registered once.
class System {
public:
    virtual ~System() = default;
    virtual void frame_step(World&) {}  // after the behaviours' frame steps
    virtual void fixed_step(World&) {}  // after the behaviours' physics steps
    virtual void screen_cleared(World&) {}
};

struct TemplateRef {
    std::uint32_t index = 0xFFFFFFFFu;
    explicit operator bool() const { return index != 0xFFFFFFFFu; }
    bool operator==(const TemplateRef&) const = default;
};

using ScreenBuilder = std::function<void(World&)>;

class World {
public:
    explicit World(std::uint64_t seed = 1);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- entities --------------------------------------------------------------------
    Entity& create(std::string name = {}, Entity* parent = nullptr);
    void destroy(Entity& e);
    void destroy(Entity& e, GameSeconds delay);  // after `delay` of scaled game time
    // First active entity with the tag / name, oldest first; nullptr if none.
    Entity* find_with_tag(std::string_view tag) const;
    std::vector<Entity*> find_all_with_tag(std::string_view tag) const;
    // The same into `out` (cleared first), for callers that ask every frame and keep a buffer.
    void find_all_with_tag(std::string_view tag, std::vector<Entity*>& out) const;
    Entity* find(std::string_view name) const;
    std::size_t entity_count() const { return live_count_; }
    // Entities ever made, templates included: tells whether a step created anything.
    std::uint64_t created_count() const { return next_id_ - 1; }

    // --- templates -------------------------------------------------------------------
    // A prototype kept outside the screen; copies clone it as it is at that moment.
    TemplateRef create_template(std::string name);
    Entity& prototype(TemplateRef t);
    TemplateRef find_template(std::string_view name) const;
    Entity& instantiate(TemplateRef t, Entity* parent = nullptr);
    Entity& instantiate(TemplateRef t, Vec3 position, float rotation = 0.0f,
                        Entity* parent = nullptr);

    // --- screens ---------------------------------------------------------------------
    void register_screen(std::string name, ScreenBuilder builder);
    // A build without that screen (tests of what happens when one is missing).
    void unregister_screen(std::string_view name);
    bool has_screen(std::string_view name) const;
    // Every registered name, sorted (tools that visit each screen).
    std::vector<std::string> screen_names() const;
    // Takes effect at the end of the current frame.
    void load_screen(std::string name);
    // Immediately (start-up and tests): clears the screen and builds the named one.
    void load_screen_now(const std::string& name);
    const std::string& screen_name() const { return screen_name_; }
    // Runs as a screen is about to be built, the old one cleared and screen_name() the new
    // one's: an app that records battles seeds and notes each one's start here.
    void before_screen_build(std::function<void(const std::string&)> f) {
        screen_hooks_.push_back(std::move(f));
    }

    // Defers creation steps until the scope ends, so a builder can wire references first.
    class BuildScope {
    public:
        explicit BuildScope(World& w);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // --- time ------------------------------------------------------------------------
    // The game asks the app to close (a quit the player confirmed); the app's loop ends
    // after the frame.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0.0f ? 0.0f : s; }
    // This frame's real delta times the time scale (0 while paused), read alike in the
    // frame step, in every fixed step of the frame and after it.
    GameSeconds frame_delta() const { return frame_delta_; }
    // The fixed step, 0.02 s of game time, wherever it is read.
    GameSeconds step_delta() const { return GameSeconds{kFixedStep}; }
    RealSeconds real_delta() const { return real_delta_; }
    RealSeconds real_time() const { return real_time_; }
    GameTicks now() const { return scheduler_.now(); }
    double game_time() const { return to_seconds(now()); }
    std::int64_t step_count() const { return scheduler_.step(); }
    std::uint64_t frame_count() const { return frame_count_; }
    // Fraction of a fixed step accumulated since the last one, for drawing.
    float interpolation() const;
    void set_max_steps_per_frame(int n) { max_steps_per_frame_ = n; }

    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }
    Input& input() { return input_; }

    // Screen size in pixels, set by the backend (the headless default is 1080 x 1920).
    Vec2 screen_size() const { return screen_size_; }
    void set_screen_size(Vec2 px) { screen_size_ = px; }

    // --- running ---------------------------------------------------------------------
    void frame(RealSeconds real_dt);

    // A system must outlive the World, or be removed once the screen is cleared: shapes and
    // other components talk to their system until their entity goes.
    void add_system(System& s) {
        systems_.push_back(&s);
        found_systems_.clear();
    }
    void remove_system(System& s);
    // The first system that is a T. Asked on every renderer shown and every hit, so the answer
    // is kept per type until the systems change: a failed dynamic_cast compares type names.
    template <class T>
    T* system() const {
        for (const FoundSystem& f : found_systems_) {
            if (f.type == &typeid(T)) return static_cast<T*>(f.system);
        }
        T* found = nullptr;
        for (System* s : systems_) {
            if ((found = dynamic_cast<T*>(s))) break;
        }
        found_systems_.push_back(FoundSystem{&typeid(T), found});
        return found;
    }

private:
    friend class Entity;
    friend class Behaviour;
    // The one caller of deliver_overlap: overlaps come only from shapes the physics found.
    friend class PhysicsWorld;

    // Hands an overlap to every behaviour of `target`, checking `still_valid()` before each
    // one so a callback that ends the pair stops the rest.
    template <class F>
    void deliver_overlap(Entity& target, const Overlap& o, F&& still_valid) {
        auto& list = target.behaviours_;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!still_valid()) return;
            list[i]->on_overlap(o);
        }
    }

    struct DelayedDestroy {
        std::int64_t step;
        std::uint64_t seq;
        EntityRef target;
    };

    // `children`: how many children the new entity is about to be given.
    Entity& make_entity(std::string_view name, Entity* parent, bool prototype,
                        std::size_t children = 0);
    void register_behaviour(Behaviour& b);
    void unregister_behaviour(Behaviour& b);
    void run_create(Behaviour& b);
    void run_starts();
    void destroy_now(Entity& e);
    void index_tag(Entity& e);
    void unindex_tag(Entity& e);
    void fixed_step();
    void end_frame();
    void free_dying();
    void clear_screen();
    Entity& clone_tree(const Entity& proto, Entity* parent, std::vector<Behaviour*>& made);
    void stock_spares();

    std::deque<EntitySlot> slots_;
    std::vector<EntitySlot*> free_slots_;
    std::vector<std::unique_ptr<Entity>> live_;   // creation order; null where destroyed
    std::vector<std::unique_ptr<Entity>> dying_;  // destroyed, freed at the end of the frame
    // Freed entities, their lists and names keeping their room, made again first: apart
    // those that had room for children, so that a copy with children finds one that has.
    std::vector<std::unique_ptr<Entity>> spare_;
    std::vector<std::unique_ptr<Entity>> spare_parents_;
    std::size_t made_spares_ = 0;
    // Creation order, null where removed: behaviours not yet started, and those that take
    // frame steps and physics steps (engine components that opt out are in neither).
    std::vector<Behaviour*> starting_;
    std::vector<Behaviour*> framers_;
    std::vector<Behaviour*> steppers_;
    // Oldest first, null where one left (find_with_tag skips those).
    struct TagList {
        std::vector<Entity*> list;
        std::size_t holes = 0;
    };
    std::unordered_map<std::string, TagList> tags_;
    bool tag_holes_ = false;  // some list holds a hole: free_dying looks them over
    static void close_up(TagList& t);
    std::vector<DelayedDestroy> delayed_;
    // Scratch lists kept between calls so that a steady scene allocates nothing for them.
    std::vector<DelayedDestroy> due_;
    std::vector<Behaviour*> made_;
    std::vector<Entity*> doomed_;
    struct Template {
        std::string name;
        Entity* root = nullptr;
    };
    std::vector<Template> templates_;
    std::vector<std::unique_ptr<Entity>> prototype_entities_;
    std::vector<Behaviour*> pending_create_;
    std::unordered_map<std::string, ScreenBuilder> screens_;
    std::string screen_name_;
    std::string requested_screen_;
    std::vector<System*> systems_;
    struct FoundSystem {
        const std::type_info* type;
        void* system;  // the T* found for type, or null
    };
    mutable std::vector<FoundSystem> found_systems_;
    Scheduler scheduler_;
    Random random_;
    std::vector<std::function<void(const std::string&)>> screen_hooks_;
    Input input_;
    std::uint64_t next_id_ = 1;
    std::uint64_t next_delay_seq_ = 0;
    std::uint64_t frame_count_ = 0;
    std::size_t live_count_ = 0;
    // Null entries in live_ and the three behaviour lists, squeezed out now and then.
    std::size_t live_holes_ = 0;
    std::size_t start_holes_ = 0;
    std::size_t frame_holes_ = 0;
    std::size_t step_holes_ = 0;
    int build_depth_ = 0;
    int max_steps_per_frame_ = 10;
    float time_scale_ = 1.0f;
    bool quit_requested_ = false;
    GameSeconds frame_delta_{};
    GameTicks accumulator_ = 0;
    RealSeconds real_delta_{};
    RealSeconds real_time_{};
    Vec2 screen_size_{1080.0f, 1920.0f};
};

}  // namespace engine
