// game/enemies: an enemy bullet. Flies straight for at most three seconds and hurts the player
// when it touches the player's body box (so not while the player is invulnerable).
// Template facts: layer layers::kEnemyBullet and a trigger shape.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

class BulletController : public engine::Cloneable<BulletController> {
public:
    float hit = 35.0f;  // damage to the player, rescaled once on creation

    // Unit direction of flight, set by the shooter right after creation; not renormalised.
    void SetDir(engine::Vec2 dir) { 飞行方向 = dir; }

private:
    void on_create() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;
    engine::Routine DelayDestory(float t);

    float 飞行速度 = 4.0f;  // world units per second
    engine::Vec2 飞行方向{};
};

// Damage of an enemy's bullet or contact shape for the stage: x 1.2 per night in the night
// stage, a tenth of the player's base maximum hit points in the endless and boss stages
// (template value unchanged when there is no player yet), unchanged in any other mode.
float stage_hit(float template_hit);

}  // namespace game
