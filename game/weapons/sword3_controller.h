// game/weapons: the orbit sword (weapon 1). Circles its centre (the player) at the radius it
// was made at, following the player as it moves, blade always pointing down; hurts every
// enemy it touches until its hold time ends.
// Template facts: layer layers::kWeapon, a trigger shape, a SpriteRenderer, a TrailRenderer.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "game/content/sword_date.h"

namespace engine {
class TrailRenderer;
}

namespace game {

class Sword3Controller : public engine::Cloneable<Sword3Controller> {
public:
    void SetTargetPos(engine::Entity& target);
    void SetData(const SwordDate& data, int index);

    float hit_value() const { return hit; }
    float hold_time() const { return 维持时间; }
    float size() const { return range; }
    float radius() const { return distance; }

    float 飞行速度 = -100.0f;  // degrees per second; negative turns clockwise

private:
    void on_start() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;

    engine::EntityRef targetTransform;
    engine::Vec3 dir{};
    float distance = 0.0f;
    float range = 0.0f;
    float hit = 0.0f;
    int weapon = -1;  // item number of the weapon, for the damage tally
    float 维持时间 = 0.0f;
    engine::TrailRenderer* trailRenderer = nullptr;
    engine::Vec3 lastCentre{};  // where the player was last seen, should it go first
};

}  // namespace game
