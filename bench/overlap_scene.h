// bench: overlap scenes, and our PhysicsWorld and Box2D 2.4.1 set up on them side by side.
//
// Purpose: both engines see the same seeded scene: every entity a trigger (half boxes, half
// circles, about 0.5 units across), half on a weapon layer and half on an enemy layer that
// meet only each other, all drifting every step and bouncing off their region's border so
// the spread stays as it started. Box2D gets one dynamic body per entity (gravity 0, sleep
// off) with one sensor fixture, moved by SetTransform; ours one entity with one shape, moved
// by set_position, stepped by one 0.02 s frame. Both walks that move the entities ask for
// each one 32 ahead, as the game's step lists do: the walk is the bench's, not the engine's.
// Dependencies: engine/physics, engine/scene, Box2D 2.4.1. Limitations: shapes keep the
// rotation they were placed with; no bodies (velocity) on our side, as in Box2D's setup.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace bench {

constexpr int kWeaponLayer = 3;
constexpr int kEnemyLayer = 4;

enum class Layout {
    Crowd,    // 80 % within radius 3 of one point, 20 % over 30 x 30 units
    Uniform,  // 5 per square unit over a square
};

struct SceneParams {
    Layout layout = Layout::Uniform;
    int count = 1000;
    std::uint64_t seed = 7;

    std::string name() const;  // "crowd/5000"
};

struct Agent {
    engine::Vec2 pos;
    engine::Vec2 vel;
    bool weapon = false;
    bool box = false;
    engine::Vec2 size;     // box: full extents
    float radius = 0;      // circle
    float rotation = 0;    // degrees, fixed
    bool in_disc = false;  // the region it bounces in: a disc or a square
    engine::Vec2 centre;
    float extent = 0;  // disc radius or square half side
};

// Where every entity is and how it drifts; each engine copies the positions in.
class Drift {
public:
    explicit Drift(const SceneParams& params);
    void step(float dt);
    const std::vector<Agent>& agents() const { return agents_; }

private:
    std::vector<Agent> agents_;
};

class OursScene {
public:
    explicit OursScene(const Drift& drift);
    OursScene(const OursScene&) = delete;
    OursScene& operator=(const OursScene&) = delete;

    // Moves every entity to its drift position and runs exactly one fixed step.
    void step(const Drift& drift) {
        place(drift);
        frame();
    }
    // The two halves of step(), apart so that the bench's own walk can be timed alone.
    void place(const Drift& drift);
    void frame();
    std::size_t pairs() const { return physics_.overlapping_pairs(); }
    // Begin events so far, counted once per pair.
    std::uint64_t begins() const { return begin_calls_ / 2; }
    // Overlapping (weapon, enemy) pairs as agent indices, smaller first, packed and sorted.
    std::vector<std::uint64_t> pair_keys() const;
    engine::PhysicsWorld::Geometry geometry(std::size_t agent) const;

private:
    engine::PhysicsWorld physics_;  // before the world: shapes talk to it until they go
    engine::World world_;
    std::vector<engine::Entity*> entities_;
    std::vector<engine::Shape*> shapes_;
    std::vector<std::uint32_t> agent_of_uid_;
    std::uint64_t begin_calls_ = 0;
};

class Box2dScene {
public:
    explicit Box2dScene(const Drift& drift);
    Box2dScene(const Box2dScene&) = delete;
    Box2dScene& operator=(const Box2dScene&) = delete;

    void step(const Drift& drift);
    std::size_t pairs() const;  // walks the contact list
    std::size_t contacts() const { return static_cast<std::size_t>(world_.GetContactCount()); }
    std::uint64_t begins() const { return listener_.begins; }
    // Box2D hands out fixture user data only from non-const fixtures.
    std::vector<std::uint64_t> pair_keys();

private:
    struct Listener final : b2ContactListener {
        std::uint64_t begins = 0;
        void BeginContact(b2Contact*) override { ++begins; }
    };

    Listener listener_;  // before the world, which points at it
    b2World world_{b2Vec2(0.0f, 0.0f)};
    std::vector<b2Body*> bodies_;
};

constexpr float kStep = engine::kFixedStep;

inline std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

}  // namespace bench
