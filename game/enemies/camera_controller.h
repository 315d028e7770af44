// game/enemies: keeps the camera on the player, inside a fixed rectangle of allowed camera
// positions, and shakes the drawn view briefly when the player is hurt. No smoothing: it
// snaps to the clamped player position every frame.
// The shake goes through the camera's view offset, which only the drawing reads: the camera's
// position (and so damage numbers, the floor and everything the run computes) never moves.
// It runs in real time, so a lethal hit still shakes while the game stands still.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

class CameraController : public engine::Cloneable<CameraController> {
public:
    static constexpr float kShakeSeconds = 0.25f;  // real time
    static constexpr float kShakeReach = 0.12f;    // world units at the start

    engine::Vec2 minPosition{-1000.0f, -1000.0f};  // lowest allowed camera x and y
    engine::Vec2 maxPosition{1000.0f, 1000.0f};    // highest allowed camera x and y
    // Read from saved "IsScreenShake" on creation (0 or absent = on), so the switch applies
    // from the next run, as the other battle switches do.
    bool shakeOn = true;

    // Starts the shake again from its full reach; nothing while shakeOn is off.
    void Shake();
    bool shaking() const { return shakeLeft > 0.0f; }

private:
    void on_create() override;
    void on_frame() override;

    engine::Vec3 temp{};
    float shakeLeft = 0.0f;
    int seenHurts = 0;
};

}  // namespace game
