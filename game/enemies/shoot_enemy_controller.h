// game/enemies: the single shooter (MagicEye): walks at the player like a melee enemy and
// fires one aimed bullet every `interval` seconds.
#pragma once

#include "game/enemies/enemy_controller_base.h"

namespace game {

class ShootEnemyController : public engine::Cloneable<ShootEnemyController, EnemyControllerBase> {
public:
    engine::TemplateRef bullet;  // BulletController template
    float interval = 1.0f;       // seconds between volleys, and before the first

private:
    void on_create() override;
    engine::Routine Shoot(float t);
};

// Night-stage hit-point factor of the shooters: x 3 the elapsed fraction of the night, so a
// shooter is feeble at dusk (0 at the very start) and three times as tough at dawn.
float shooter_night_factor(int time_left);

}  // namespace game
