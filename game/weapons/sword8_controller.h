// game/weapons: the spinning blade (weapon 7). Spins in place, `angle` degrees
// counterclockwise every physics step, hurting every enemy that begins to overlap it, until
// its hold time ends.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

class Sword8Controller : public engine::Cloneable<Sword8Controller> {
public:
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    float hold_time() const { return holdTime; }
    float range_value() const { return range; }

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float angle = 10.0f;
    float holdTime = 0.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float range = 0.0f;
};

}  // namespace game
