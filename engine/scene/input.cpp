/*
 * Limits each joystick axis, so 1.7 is stored as 1, and empties what one frame gathered.
 */
#include "engine/scene/input.h"

#include <algorithm>

namespace engine {

void Input::set_joystick(Vec2 v) {
    joystick_ = {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
}

void Input::end_frame() {
    pointers_.clear();
    text_.clear();
    backspaces_ = 0;
    back_ = false;
    enter_ = false;
    nav_.clear();
}

}  // namespace engine
