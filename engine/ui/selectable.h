// engine/ui: widgets a pointer can press: the Selectable base, Button and Toggle.
// The UiSystem presses them on pointer Down and clicks them when the pointer comes Up inside
// the same widget. Hiding one (set_visible(false), set_interactable(false), deactivating or
// destroying its entity) cancels its presses.
// Listeners are not copied when a template is cloned: bind them in on_create.
#pragma once

#include <functional>

#include "engine/render/listeners.h"
#include "engine/scene/behaviour.h"

namespace engine {

class UiSystem;

class Selectable : public Behaviour {
public:
    bool visible() const { return visible_; }
    void set_visible(bool on);
    bool interactable() const { return interactable_; }
    void set_interactable(bool on);

    // Visible, interactable, enabled and on an active entity: only then can it be hit.
    bool accepts_pointer() const;
    // A pointer went down on it and has not come up yet.
    bool pressed() const { return pressed_ > 0; }

    // What a completed press does; refused (false) when it does not accept pointers, exactly
    // as a player's tap would be. Tests call it directly.
    bool click();

protected:
    Selectable();
    Selectable(const Selectable& other);

private:
    friend class UiSystem;
    virtual void clicked() = 0;
    void on_hide() override;
    void release();

    bool visible_ = true;
    bool interactable_ = true;
    // Bookkeeping, never copied.
    int pressed_ = 0;
    UiSystem* ui_ = nullptr;  // the system that pressed or focused it
};

class Button : public Cloneable<Button, Selectable> {
public:
    Button() = default;

    ListenerId on_click(std::function<void()> fn) { return click_.add(std::move(fn)); }
    Listeners<>& click_listeners() { return click_; }

private:
    void clicked() override { click_.notify(); }

    Listeners<> click_;
};

class Toggle : public Cloneable<Toggle, Selectable> {
public:
    explicit Toggle(bool on = false) : on_(on) {}

    bool is_on() const { return on_; }
    // Tells the listeners the new value, only when it changes.
    void set_is_on(bool on);
    // For restoring saved settings without side effects.
    void set_is_on_without_notify(bool on) { on_ = on; }

    ListenerId on_value_changed(std::function<void(bool)> fn) {
        return changed_.add(std::move(fn));
    }
    Listeners<bool>& value_listeners() { return changed_; }

private:
    void clicked() override { set_is_on(!on_); }

    bool on_ = false;
    Listeners<bool> changed_;
};

}  // namespace engine
