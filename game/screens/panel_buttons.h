// game/screens: the buttons the main screen's panels share: a press bound to a member of the
// panel's behaviour, and the 返回 (back) button that runs what the main menu asks.
#pragma once

#include <functional>
#include <utility>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "game/screens/ui_kit.h"

namespace game::panel_buttons {

// Through a Ref, so a press that comes after the panel has gone does nothing.
template <class T>
void bind(engine::Button& b, T& behaviour, void (T::*op)()) {
    engine::Ref<T> self(behaviour);
    b.on_click([self, op] {
        if (self) (self.get()->*op)();
    });
}

inline engine::Button& back(engine::World& w, const char* name, engine::Entity* card,
                            engine::Vec2 at, std::function<void()> on_back) {
    engine::Button& b = ui_kit::button(w, name, card, at, "返回", "ui_button_gold");
    b.on_click([on_back = std::move(on_back)] {
        if (on_back) on_back();
    });
    return b;
}

}  // namespace game::panel_buttons
