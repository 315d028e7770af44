// A World with a UiSystem and one canvas; pointer helpers act like a finger on the canvas.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/ui/ui.h"

namespace test {

class UiTest : public ::testing::Test {
protected:
    // Before the world: widgets unregister while the world tears down.
    engine::UiSystem ui;
    engine::World world{3};
    engine::Entity& canvas = world.create("canvas");

    UiTest() {
        world.add_system(ui);
        canvas.add<engine::Canvas>();
    }

    // An entity with a rect; `at` is relative to the parent's centre (the canvas centre for
    // top-level ones).
    engine::Entity& panel(const char* name, engine::Vec2 at, engine::Vec2 size,
                          engine::Entity* parent = nullptr) {
        auto& e = world.create(name, parent ? parent : &canvas);
        e.add<engine::UiRect>(at, size);
        return e;
    }
    engine::Button& button(const char* name, engine::Vec2 at, engine::Vec2 size,
                           engine::Entity* parent = nullptr) {
        return panel(name, at, size, parent).add<engine::Button>();
    }

    void frame() { world.frame(engine::RealSeconds{0.016f}); }
    void push(engine::PointerEvent::Kind kind, engine::Vec2 at, int pointer = 0) {
        world.input().push_pointer(engine::PointerEvent{kind, pointer, at});
    }
    void down(engine::Vec2 at, int pointer = 0) {
        push(engine::PointerEvent::Kind::Down, at, pointer);
        frame();
    }
    void up(engine::Vec2 at, int pointer = 0) {
        push(engine::PointerEvent::Kind::Up, at, pointer);
        frame();
    }
    // Down and Up in one frame, as a quick tap arrives.
    void tap(engine::Vec2 at) {
        push(engine::PointerEvent::Kind::Down, at);
        push(engine::PointerEvent::Kind::Up, at);
        frame();
    }
};

}  // namespace test
