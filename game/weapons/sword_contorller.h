// game/weapons: the fan sword (weapon 0). Leaves the player on its fan heading, bends in
// toward the common point ahead, and once there flies on straight until its pierce limit or
// its hold time ends it.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

class SwordContorller : public engine::Cloneable<SwordContorller> {
public:
    void SetTargetPos(engine::Vec3 p) { targetPos = p; }
    // Fixes damage, pierce limit, hold time and speed for the sword's life; level L of `data`.
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    int pierce() const { return 穿透数量; }
    float hold_time() const { return 维持时间; }
    float flight_speed() const { return 飞行速度; }
    bool arrived() const { return isArrived; }

private:
    void on_create() override;
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 12.0f;
    int 已穿透数量 = 0;
    engine::Vec3 targetPos{};
    bool isArrived = false;
    engine::Vec3 direction{};
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    int 穿透数量 = 0;
    float 维持时间 = 0.0f;
};

}  // namespace game
