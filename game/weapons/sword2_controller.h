// game/weapons: the falling sword (weapon 6). Made 3 units above its enemy, it hangs for
// 0.2 s, then drops at 15 units per second (no buff changes that) onto the spot the enemy
// stood on at the launch, where it lands: animator "isFloor", layer layers::kLanded, and it
// rests there holdTime seconds. It hurts every enemy that begins to overlap it meanwhile.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer,
// an AudioSource and an Animator with the bool parameter "isFloor".
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace engine {
class Animator;
class Entity;
}  // namespace engine

namespace game {

class Sword2Controller : public engine::Cloneable<Sword2Controller> {
public:
    void SetTargetPos(const engine::Entity& transform);
    void SetData(const SwordDate& data, int index);

    engine::Vec3 target_pos() const { return targetPos; }
    float flight_speed() const { return 飞行速度; }
    float hit_value() const { return hit; }
    float hold_time() const { return holdTime; }
    float range_value() const { return range; }
    bool landed() const { return isLanded; }

private:
    void on_create() override;
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;
    engine::Routine DelayStart(float t);

    engine::Vec3 targetPos{};
    float 飞行速度 = 15.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float holdTime = 0.0f;
    float range = 0.0f;
    engine::Animator* animator = nullptr;
    bool isLanded = false;
};

}  // namespace game
