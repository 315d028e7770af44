// game/weapons: the widening wave (weapon 2). Flies straight, growing linearly from scale 1
// to its attack range over its life; below the evolved level only left or right, evolved
// along the player's steering. Hurts every enemy it touches until its life ends.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace engine {
class TrailRenderer;
}

namespace game {

class Sword6Controller : public engine::Cloneable<Sword6Controller> {
public:
    void SetData(const SwordDate& data, int index);
    void Launch(engine::Vec2 方向, int index);

    float hit_value() const { return hit; }
    float flight_speed() const { return 飞行速度; }
    engine::Vec2 flight_dir() const { return 飞行方向; }
    float attack_range() const { return 攻击范围; }
    float life() const { return duration; }

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 8.0f;
    engine::Vec2 飞行方向{};
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float time = 0.0f;
    float 攻击范围 = 0.0f;
    float duration = 0.0f;
    engine::TrailRenderer* trailRenderer = nullptr;
};

}  // namespace game
