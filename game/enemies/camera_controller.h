// game/enemies: keeps the camera on the player, inside a fixed rectangle of allowed camera
// positions. No smoothing: it snaps to the clamped player position every frame.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

class CameraController : public engine::Cloneable<CameraController> {
public:
    engine::Vec2 minPosition{-1000.0f, -1000.0f};  // lowest allowed camera x and y
    engine::Vec2 maxPosition{1000.0f, 1000.0f};    // highest allowed camera x and y

private:
    void on_create() override;
    void on_frame() override;

    engine::Vec3 temp{};
};

}  // namespace game
