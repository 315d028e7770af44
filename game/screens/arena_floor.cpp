#include "game/screens/arena_floor.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace game {

void ArenaFloor::on_frame() {
    const engine::Camera* camera = engine::Camera::main(world());
    if (!camera || spacing <= 0.0f) return;
    const engine::Vec3 at = camera->entity().position();
    // Two grid steps in y: the marks of odd rows are shifted by half a step in x.
    const float step_y = spacing * 2.0f;
    entity().set_position(engine::Vec3{std::round(at.x / spacing) * spacing,
                                       std::round(at.y / step_y) * step_y, 0.0f});
}

}  // namespace game
