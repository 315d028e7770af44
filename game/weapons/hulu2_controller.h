// game/weapons: the rain gourd's gourd (weapon 11). Each physics step moves toward its place,
// `myPosition` off its target (the player), by at most `speed` per second; the launch rule
// sets `speed` to 0 to hold it still during a volley.
// Template facts: a SpriteRenderer; no shape (it strikes nothing itself).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"

namespace game {

class Hulu2Controller : public engine::Cloneable<Hulu2Controller> {
public:
    void setPosition(engine::Vec2 pos);
    engine::Vec3 my_position() const { return myPosition; }

    engine::EntityRef target;
    float speed = 0.0f;

private:
    void on_step() override;

    engine::Vec3 myPosition{};
};

}  // namespace game
