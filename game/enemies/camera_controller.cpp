#include "game/enemies/camera_controller.h"

#include <algorithm>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/global_tool_box.h"

namespace game {

void CameraController::on_create() {
    temp = entity().position();
}

void CameraController::on_frame() {
    const engine::Vec2 p = GlobalToolBox::playerPosition;
    // max before min, so a reversed authored range still yields a position, not UB.
    temp.x = std::min(std::max(p.x, minPosition.x), maxPosition.x);
    temp.y = std::min(std::max(p.y, minPosition.y), maxPosition.y);
    temp.z = entity().position().z;
    entity().set_position(temp);
}

}  // namespace game
