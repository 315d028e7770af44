// game/enemies: the ring shooter (MagicEye2): walks at the player and fires an unaimed ring of
// six bullets every `interval` seconds, the first straight up, then counter-clockwise.
#pragma once

#include "game/enemies/enemy_controller_base.h"

namespace game {

class ShootManyEnemyController
    : public engine::Cloneable<ShootManyEnemyController, EnemyControllerBase> {
public:
    engine::TemplateRef bullet;  // BulletController template
    float interval = 1.0f;       // seconds between volleys, and before the first

private:
    void on_create() override;
    engine::Routine Shoot(float t);
};

}  // namespace game
