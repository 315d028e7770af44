/*
 * Follows one finger at a time: its press sets the anchor, its moves set the offset, and lifting
 * it zeroes the offset; value() then reports held keys or, without them, that offset over the
 * radius.
 */
#include "engine/scene/virtual_joystick.h"

#include <algorithm>

namespace engine {

void VirtualJoystick::handle(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            // Presses above y = 640 (1920 / 3) are ignored, as is a second finger while one
            // steers.
            if (pointer_ >= 0 || e.canvas.y < kCanvasHeight / 3.0f) return;
            if (taken_ && taken_(e.canvas)) return;
            pointer_ = e.pointer;
            anchor_ = e.canvas;
            offset_ = {};
            return;
        case PointerEvent::Kind::Move: {
            if (e.pointer != pointer_) return;
            Vec2 d = e.canvas - anchor_;
            float len = d.length();
            // With radius 150, a drag of 300 is halved, keeping its direction.
            offset_ = len > radius ? d * (radius / len) : d;
            return;
        }
        case PointerEvent::Kind::Up:
            if (e.pointer == pointer_) release();
            return;
    }
}

void VirtualJoystick::release() {
    pointer_ = -1;
    offset_ = {};
}

Vec2 VirtualJoystick::value() const {
    if (keys_.x != 0.0f || keys_.y != 0.0f) {
        // Normalised, so that two keys held do not steer faster than one.
        Vec2 k = keys_.normalized();
        return {std::clamp(k.x, -1.0f, 1.0f), std::clamp(k.y, -1.0f, 1.0f)};
    }
    if (pointer_ < 0 || radius <= 0) return {};
    // Canvas y grows downwards, so it is negated to make up positive.
    return {std::clamp(offset_.x / radius, -1.0f, 1.0f), std::clamp(-offset_.y / radius, -1.0f, 1.0f)};
}

Vec2 VirtualJoystick::knob() const { return anchor_ + offset_; }

}  // namespace engine
