// game/enemies: a floating damage number (a UI text under "MainCanvas"). Rises along its own
// up direction and is gone after `ttl` seconds of game time; a paused game freezes it. It
// fades over the last part of its life, and pops (a larger font easing back) when a merged
// hit makes it grow. Numbers shown through show_damage_number are kept for reuse when they
// vanish (a battle shows thousands a second at its height); one made any other way is
// destroyed.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine

namespace game {

class HPTextControler : public engine::Cloneable<HPTextControler> {
public:
    float speed = 90.0f;  // rising speed, canvas pixels per second
    float ttl = 0.5f;     // lifetime in seconds

    // Made from `t` by show_damage_number: parked in its canvas's pool when it vanishes.
    void set_pooled_from(engine::TemplateRef t) { from_ = t; }

    // A merged hit: the number pops and its life starts again where it stands.
    void grow();

    // Its life is over: parked, or destroyed if it was not made to be reused.
    void vanish();

private:
    void on_create() override;
    void on_show() override;
    void on_hide() override;
    void on_frame() override;
    engine::Routine Vanish();
    void restart();

    engine::UiRect* rect_ = nullptr;  // found once: a battle has thousands of these rising
    engine::Text* text_ = nullptr;
    engine::Color fill_{};  // the template's colours, which fading scales
    engine::Color outline_{};
    float font_size_ = 0.0f;
    float age_ = 0.0f;  // game seconds since the life began
    float pop_ = 0.0f;  // game seconds since the last pop, or past kPop for none
    engine::RoutineHandle vanish_{};
    engine::TemplateRef from_;
    engine::EntityRef shown_on_;  // the canvas it was last shown on, told when it hides
    engine::Vec2 up_{0.0f, 1.0f};
};

}  // namespace game
