// engine/scene: what the player did this frame, filled by the backend before each frame.
// Pointer positions are on the 1080 x 1920 reference canvas (y down, origin top-left).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointer = 0;  // finger or mouse id
    Vec2 canvas{};    // reference-canvas position
};

// Keys that move the keyboard highlight between widgets (Tab, Shift+Tab, the arrows).
enum class NavKey { Next, Previous, Up, Down, Left, Right };

class Input {
public:
    // The on-screen joystick (or keys) as a control reports it: each axis in [-1, 1].
    Vec2 joystick() const { return joystick_; }
    void set_joystick(Vec2 v);

    const std::vector<PointerEvent>& pointer_events() const { return pointers_; }
    void push_pointer(PointerEvent e) { pointers_.push_back(e); }

    // "back" (Esc, Android back) pressed this frame.
    bool back_pressed() const { return back_; }
    void press_back() { back_ = true; }

    // UTF-8 text typed this frame (IME commits included), and erase presses.
    const std::string& text_typed() const { return text_; }
    void type_text(const std::string& utf8) { text_ += utf8; }
    int backspaces() const { return backspaces_; }
    void press_backspace() { ++backspaces_; }
    bool enter_pressed() const { return enter_; }
    void press_enter() { enter_ = true; }
    // Highlight moves asked for this frame, in order.
    const std::vector<NavKey>& nav_keys() const { return nav_; }
    void press_nav(NavKey k) { nav_.push_back(k); }

    // Called by the World at the end of every frame; the joystick keeps its value.
    void end_frame();

private:
    Vec2 joystick_{};
    std::vector<PointerEvent> pointers_;
    std::string text_;
    int backspaces_ = 0;
    bool back_ = false;
    bool enter_ = false;
    std::vector<NavKey> nav_;
};

}  // namespace engine
