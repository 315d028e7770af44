// game/enemies: the screen frame that travels with the player. Four children, in this order,
// each with one EdgeShape on layer layers::kWall: 0 "topwall", 1 "bottomwall", 2 "leftwall",
// 3 "rightwall". Bouncing weapons reflect when they touch them.
// The frame's width comes from GlobalToolBox::RightWall_x, so the walls entity is created
// after the GlobalToolBox entity of its screen.
#pragma once

#include "engine/scene/behaviour.h"

namespace game {

class WallController : public engine::Cloneable<WallController> {
private:
    void on_create() override;
    void on_step() override;
    // Sets the edges again after t seconds; kept for a screen that changes size mid-run.
    engine::Routine DelayChangeEdge(float t);

    void SetEdges();
};

}  // namespace game
