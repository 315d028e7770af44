// game/weapons: the gourd of the gourd swords (weapon 3). Floats after the player, each
// physics step covering the fraction `speed` of the way to its place beside it; it never
// fires itself - the launch rule releases the swords from where it hangs.
// Template facts: a SpriteRenderer; no shape (nothing hurts it, it hurts nothing).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"

namespace game {

class HuluController : public engine::Cloneable<HuluController> {
public:
    engine::EntityRef target;  // the entity followed: the player
    float speed = 0.2f;        // fraction of the remaining way per physics step

    void setPosition(engine::Vec2 pos) { myPosition = engine::Vec3{pos.x, pos.y, 0.0f}; }

private:
    void on_step() override;

    engine::Vec3 myPosition{};
};

}  // namespace game
