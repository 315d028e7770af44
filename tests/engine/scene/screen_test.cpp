/*
 * Checks when one screen replaces another and what survives the change. SetUp registers two
 * screens whose builders each create one entity, and only A's writes to the log. load_screen()
 * waits for the end of the frame, while load_screen_now() switches before it returns.
 */
#include <gtest/gtest.h>

#include "common/world_fixture.h"
#include "recorder.h"

namespace {

class ScreenTest : public test::WorldTest {
protected:
    void SetUp() override {
        world.register_screen("A", [this](engine::World& w) {
            auto& e = w.create("a");
            auto& r = e.add<test::Recorder>();
            r.log = &log;
            r.id = "a";
        });
        world.register_screen("B", [](engine::World& w) { w.create("b"); });
    }
};

TEST_F(ScreenTest, SwitchHappensAtTheEndOfTheFrame) {
    struct Switcher : engine::Cloneable<Switcher> {
        std::vector<std::string>* log = nullptr;
        void on_frame() override {
            world().load_screen("B");
            // Logs the name straight after the request; the expected "A" shows that the switch has
            // not happened yet.
            log->push_back(world().screen_name());
        }
    };
    world.load_screen_now("A");
    world.find("a")->add<Switcher>().log = &log;
    step();
    EXPECT_EQ(world.screen_name(), "B");
    EXPECT_NE(world.find("b"), nullptr);
    EXPECT_EQ(world.find("a"), nullptr);
    // The old screen finished its frame (step included) before it went.
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:show", "a:start", "a:frame", "A",
                                             "a:step", "a:hide", "a:destroy"}));
}

TEST_F(ScreenTest, TemplatesOutliveScreens) {
    auto t = world.create_template("T");
    world.load_screen_now("A");
    world.load_screen_now("B");
    // Only B's own entity counts; the template's prototype does not.
    EXPECT_EQ(world.entity_count(), 1u);
    world.instantiate(t);
    EXPECT_EQ(world.entity_count(), 2u);
}

}  // namespace
