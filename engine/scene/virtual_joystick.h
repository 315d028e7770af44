// engine/scene: the on-screen joystick of a touch game, fed by pointer events.
// A press on the lower two thirds of the reference canvas places the joystick where it
// lands (unless something else, a button, takes that press); dragging deflects it up to its
// radius; lifting the finger centres it. Keys (WASD, arrows) steer when held and win over
// the touch. The value has each axis in [-1, 1], y up, as a joystick control reports it.
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/scene/input.h"

namespace engine {

class VirtualJoystick {
public:
    static constexpr float kCanvasHeight = 1920.0f;
    float radius = 150.0f;  // reference-canvas pixels for a full deflection

    // Says whether a press at this canvas point belongs to something else (UI).
    void set_press_filter(std::function<bool(Vec2)> taken) { taken_ = std::move(taken); }

    void handle(const PointerEvent& e);
    // Key directions held now: x right, y up, each -1, 0 or 1.
    void set_keys(Vec2 keys) { keys_ = keys; }
    void release();

    Vec2 value() const;
    bool touching() const { return pointer_ >= 0; }
    Vec2 anchor() const { return anchor_; }  // canvas
    Vec2 knob() const;                       // canvas

private:
    std::function<bool(Vec2)> taken_;
    int pointer_ = -1;
    Vec2 anchor_{};
    Vec2 offset_{};  // canvas pixels, clamped to the radius
    Vec2 keys_{};
};

}  // namespace engine
