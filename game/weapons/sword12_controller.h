// game/weapons: the rain sword (weapon 11). Flies from its gourd to its point at 15 units per
// second (no buff changes that), hurting every enemy that begins to overlap it; on the point
// it moves to layer layers::kLanded and is gone 0.1 s later.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

class Sword12Controller : public engine::Cloneable<Sword12Controller> {
public:
    void SetTargetPos(engine::Vec2 pos);
    void SetData(const SwordDate& data, int index);

    engine::Vec3 target_pos() const { return targetPos; }
    float hit_value() const { return hit; }
    bool landed() const { return isLanded; }

private:
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    engine::Vec3 targetPos{};
    float 飞行速度 = 15.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    bool isLanded = false;
};

}  // namespace game
