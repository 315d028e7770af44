/*
 * Keeps a four-sided frame centred on the player: the edges are laid out once on creation around
 * the origin, and each step moves only the entity that carries them.
 */
#include "game/enemies/wall_controller.h"

#include <array>

#include "engine/physics/shapes.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"

namespace game {

void WallController::on_create() {
    SetEdges();
}

void WallController::on_step() {
    entity().set_position(engine::Vec3{GlobalToolBox::playerPosition, 0.0f});
}

void WallController::SetEdges() {
    const float w = GlobalToolBox::RightWall_x;
    using engine::Vec2;
    // Rows follow the order of the children; w is half the width, so w = 3 makes the frame 6 wide
    // and 10 high.
    const std::array<std::array<Vec2, 2>, 4> points{{
        {Vec2{-w, 5.0f}, Vec2{w, 5.0f}},    // top
        {Vec2{-w, -5.0f}, Vec2{w, -5.0f}},  // bottom
        {Vec2{-w, 5.0f}, Vec2{-w, -5.0f}},  // left
        {Vec2{w, 5.0f}, Vec2{w, -5.0f}},    // right
    }};
    const auto& children = entity().children();
    for (std::size_t i = 0; i < points.size() && i < children.size(); ++i) {
        // A child with no EdgeShape is passed over.
        if (auto* edge = children[i]->get<engine::EdgeShape>()) {
            edge->a = points[i][0];
            edge->b = points[i][1];
        }
    }
}

engine::Routine WallController::DelayChangeEdge(float t) {
    co_await engine::wait(engine::GameSeconds(t));
    SetEdges();
}

}  // namespace game
