// engine/physics: trigger shapes and velocity bodies.
//
// Purpose: every interaction of the game is a begin-overlap between trigger shapes; there is
// no collision response. A shape takes part while it is shown (its entity active and the
// shape enabled); switching it off and on again while overlapping begins again.
// Dependencies: engine/scene. Limitations: edges never overlap edges; shapes of one entity
// never overlap each other.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/overlap.h"

namespace engine {

class PhysicsWorld;

// Line-aligned and small enough that the physics step, which reads every shape each step,
// finds all it needs of one (kind, uid, size and offset) on a single cache line.
// bench_overlaps prints the bytes per shape against that goal.
class alignas(64) Shape : public Behaviour {
public:
    ShapeKind kind() const { return kind_; }
    // Changes each time the shape starts taking part, so old pairs never carry over.
    std::uint32_t uid() const { return uid_; }
    bool registered() const { return index_ != kNotRegistered; }

protected:
    explicit Shape(ShapeKind k) : kind_(k) {
        skip_frame_steps();
        skip_physics_steps();
    }
    Shape(const Shape& o) : Behaviour(o), kind_(o.kind_) {}

private:
    friend class PhysicsWorld;
    static constexpr std::uint32_t kNotRegistered = 0xFFFFFFFFu;

    void on_show() override;
    void on_hide() override;

    ShapeKind kind_;
    std::uint32_t uid_ = 0;
    std::uint32_t index_ = kNotRegistered;
};

// An oriented rectangle: size and offset in local units, turned and scaled with the entity.
class BoxShape final : public Shape {
public:
    BoxShape() : Shape(ShapeKind::Box) {}
    explicit BoxShape(Vec2 size_, Vec2 offset_ = {}) : Shape(ShapeKind::Box), size(size_), offset(offset_) {}
    std::unique_ptr<Behaviour> clone() const override { return std::make_unique<BoxShape>(*this); }

    Vec2 size{1.0f, 1.0f};
    Vec2 offset{};
};

// A circle; its radius grows with the larger of the entity's x and y scale.
class CircleShape final : public Shape {
public:
    CircleShape() : Shape(ShapeKind::Circle) {}
    explicit CircleShape(float radius_, Vec2 offset_ = {})
        : Shape(ShapeKind::Circle), radius(radius_), offset(offset_) {}
    std::unique_ptr<Behaviour> clone() const override { return std::make_unique<CircleShape>(*this); }

    float radius = 0.5f;
    Vec2 offset{};
};

// A segment between two local points.
class EdgeShape final : public Shape {
public:
    EdgeShape() : Shape(ShapeKind::Edge) {}
    EdgeShape(Vec2 a_, Vec2 b_) : Shape(ShapeKind::Edge), a(a_), b(b_) {}
    std::unique_ptr<Behaviour> clone() const override { return std::make_unique<EdgeShape>(*this); }

    Vec2 a{-0.5f, 0.0f};
    Vec2 b{0.5f, 0.0f};
};

// Moves its entity by velocity (world units per second) every fixed step, before overlaps
// are found. Everything without a body is moved by setting positions.
class Body final : public Cloneable<Body> {
public:
    Body() {
        skip_frame_steps();
        skip_physics_steps();
    }
    explicit Body(Vec2 v) : Body() { velocity = v; }
    Body(const Body& o) : Cloneable<Body>(o), velocity(o.velocity) {}

    Vec2 velocity{};

private:
    friend class PhysicsWorld;
    void on_show() override;
    void on_hide() override;

    std::uint32_t index_ = 0xFFFFFFFFu;
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace engine
