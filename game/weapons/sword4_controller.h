// game/weapons: the sword a gourd releases (weapon 3). Bends from straight up toward where
// its enemy stood at the launch (it does not follow the enemy), flies on at 20 units per
// second - no buff changing that - and is gone 0.8 s after its creation or at its pierce
// limit. Its launch sound plays quieter at the evolved level, where swords come thick.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer,
// an AudioSource (the launch sound).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "game/content/sword_date.h"

namespace engine {
class AudioSource;
class Entity;
}  // namespace engine

namespace game {

class Sword4Controller : public engine::Cloneable<Sword4Controller> {
public:
    // Copies t's position now.
    void SetTargetPos(const engine::Entity& t);
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    int pierce() const { return 穿透数量; }
    engine::Vec3 target_pos() const { return targetPos; }

private:
    void on_create() override;
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    float 飞行速度 = 20.0f;
    engine::Vec3 targetPos{};
    bool isArrived = false;
    engine::Vec3 direction{};
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    int 穿透数量 = 0;
    int 已穿透数量 = 0;
    engine::AudioSource* audioSource = nullptr;
    int level = 0;
};

}  // namespace game
