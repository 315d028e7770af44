// game/enemies: a floating damage number (a UI text under "MainCanvas"). Rises along its own
// up direction and is gone after `ttl` seconds of game time; a paused game freezes it.
#pragma once

#include "engine/scene/behaviour.h"

namespace engine {
class UiRect;
}

namespace game {

class HPTextControler : public engine::Cloneable<HPTextControler> {
public:
    float speed = 90.0f;  // rising speed, canvas pixels per second
    float ttl = 0.5f;     // lifetime in seconds

private:
    void on_create() override;
    void on_frame() override;

    engine::UiRect* rect_ = nullptr;  // found once: a battle has thousands of these rising
};

}  // namespace game
