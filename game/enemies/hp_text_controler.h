// game/enemies: a floating damage number (a UI text under "MainCanvas"). Rises along its own
// up direction and is gone after `ttl` seconds of game time; a paused game freezes it.
// Numbers shown through show_damage_number are kept for reuse when they vanish (a battle
// shows thousands a second at its height); a number made any other way is destroyed.
#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"

namespace engine {
class UiRect;
}

namespace game {

class HPTextControler : public engine::Cloneable<HPTextControler> {
public:
    float speed = 90.0f;  // rising speed, canvas pixels per second
    float ttl = 0.5f;     // lifetime in seconds

    // Made from `t` by show_damage_number: parked in its canvas's pool when it vanishes.
    void set_pooled_from(engine::TemplateRef t) { from_ = t; }

private:
    void on_create() override;
    void on_show() override;
    void on_frame() override;
    engine::Routine Vanish();

    engine::UiRect* rect_ = nullptr;  // found once: a battle has thousands of these rising
    engine::TemplateRef from_;
    engine::Vec2 up_{0.0f, 1.0f};
};

}  // namespace game
