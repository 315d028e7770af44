// game/weapons: the bouncing sword (weapon 5). Flies along its facing and mirrors it off the
// walls tagged topwall, bottomwall, leftwall and rightwall; hurts every enemy it touches
// until its life ends.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer.
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

// The inward normal of the wall tagged `tag`; the zero vector for any other tag.
engine::Vec2 wall_normal(std::string_view tag);

class Sword5Controller : public engine::Cloneable<Sword5Controller> {
public:
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    float flight_speed() const { return 飞行速度; }
    float life() const { return duration; }

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 9.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float duration = 0.0f;
};

}  // namespace game
