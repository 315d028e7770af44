// game/weapons: the spiral-ring sword (weapon 9). Turns about the point the player stood on
// at the launch (not following the player) while drifting 0.02 units outward each physics
// step; hurts every enemy it touches until its hold time ends.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

class Sword10Controller : public engine::Cloneable<Sword10Controller> {
public:
    void SetTargetPos(engine::Vec3 position) { targetPosition = position; }
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    float angular_speed() const { return 飞行速度; }
    float hold_time() const { return 维持时间; }
    engine::Vec3 centre() const { return targetPosition; }

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 0.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float 维持时间 = 0.0f;
    engine::Vec3 targetPosition{};
};

}  // namespace game
