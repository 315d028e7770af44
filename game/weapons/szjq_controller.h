// game/weapons: the area burst (weapon 4). Stays where it was made, at the size its SetData
// worked out, hurting every enemy that begins to overlap it; it has no timer of its own:
// its one-shot animation calls DestroySzjq() at its end, so the clip's length is its life.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, an Animator
// with the one-shot clip kSzjqClip.
#pragma once

#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace game {

inline constexpr const char* kSzjqClip = "burst";

class SZJQController : public engine::Cloneable<SZJQController> {
public:
    void DestroySzjq();
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    float attack_range() const { return 攻击范围; }

private:
    void on_create() override;
    void on_start() override;
    void on_overlap(const engine::Overlap& o) override;

    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float 攻击范围 = 0.0f;
};

}  // namespace game
