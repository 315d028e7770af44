// game/enemies: the bat, a melee chaser that grows tougher as the night goes on.
#pragma once

#include "game/enemies/enemy_controller_base.h"

namespace game {

class BatEnemyController : public engine::Cloneable<BatEnemyController, EnemyControllerBase> {
private:
    // The shared creation step, then, in the night stage, x (1 + elapsed fraction of the
    // night): a bat born at dawn has twice the hit points of one born at dusk.
    void on_create() override;
};

}  // namespace game
