// game/weapons: the aimed sword (weapon 10). Flies straight along the direction it is given
// at 12 units per second, no buff changing that, for 2 s or until its pierce limit.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

class Sword11Controller : public engine::Cloneable<Sword11Controller> {
public:
    void SetDir(engine::Vec2 dir) { 飞行方向 = dir; }
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    int pierce() const { return 穿透数量; }
    engine::Vec2 dir() const { return 飞行方向; }

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 12.0f;
    engine::Vec2 飞行方向{};
    int 已穿透数量 = 0;
    int 穿透数量 = 0;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
};

}  // namespace game
