/*
 * Gates clicks on the widget accepting pointers, and makes hiding or disabling it drop whatever
 * the UiSystem still holds on it.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/ui_system.h"

namespace engine {

Selectable::Selectable() {
    skip_frame_steps();
    skip_physics_steps();
}

Selectable::Selectable(const Selectable& other)
    : Behaviour(other), visible_(other.visible_), interactable_(other.interactable_) {
    skip_frame_steps();
    skip_physics_steps();
}

void Selectable::set_visible(bool on) {
    visible_ = on;
    if (!on) release();
}

void Selectable::set_interactable(bool on) {
    interactable_ = on;
    if (!on) release();
}

bool Selectable::accepts_pointer() const {
    return visible_ && interactable_ && active_and_enabled();
}

bool Selectable::click() {
    if (!accepts_pointer()) return false;
    clicked();
    return true;
}

void Selectable::on_hide() {
    release();
}

void Selectable::release() {
    // ui_ stays null until the system presses, focuses or highlights the widget, so an untouched
    // one has nothing to forget.
    if (ui_) ui_->forget(*this);
    pressed_ = 0;
}

void Toggle::set_is_on(bool on) {
    if (on == on_) return;
    // Stored before notifying, so a listener that reads is_on() gets the new value.
    on_ = on;
    changed_.notify(on);
}

}  // namespace engine
