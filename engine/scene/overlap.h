// engine/scene: what a begin-overlap event tells each behaviour of both entities.
#pragma once

#include <cstdint>

namespace engine {

class Entity;
class Shape;

enum class ShapeKind : std::uint8_t { Box, Circle, Edge };

struct Overlap {
    Entity& other;            // the entity whose shape began to overlap ours
    ShapeKind other_kind;     // the kind of that shape
    const Shape& own_shape;   // our shape in the pair
    const Shape& other_shape;
};

}  // namespace engine
