// The event log's lines for the game over and the offer's extras, as the balance tools and
// docs/simulator.md read them: names, field order and a boss damage beyond 32 bits.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "engine/scene/world.h"
#include "event_log.h"

namespace sim {
namespace {

TEST(EventLogLines, GameOverAndExtras) {
    struct Case {
        std::function<void(EventLog&)> call;
        const char* line;
    };
    const Case cases[] = {
        {[](EventLog& l) {
             l.gameover({2, 0, 123456789012, 0});
         },
         R"({"t":0.00,"ev":"gameover","mode":2,"reward":0,"boss_damage":123456789012,"endless_minutes":0})"},
        {[](EventLog& l) {
             l.gameover({1, 0, 0, 20});
         },
         R"({"t":0.00,"ev":"gameover","mode":1,"reward":0,"boss_damage":0,"endless_minutes":20})"},
        {[](EventLog& l) { l.reroll(2, false); },
         R"({"t":0.00,"ev":"reroll","left":2,"ad":false})"},
        {[](EventLog& l) { l.pick_two(0, true); },
         R"({"t":0.00,"ev":"picktwo","left":0,"ad":true})"},
        {[](EventLog& l) { l.suction(); }, R"({"t":0.00,"ev":"suction"})"},
        {[](EventLog& l) { l.ad(4, true); }, R"({"t":0.00,"ev":"ad","no":4,"rewarded":true})"},
        {[](EventLog& l) { l.ad(1, false); }, R"({"t":0.00,"ev":"ad","no":1,"rewarded":false})"},
    };
    engine::World world{7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out;
        EventLog log(world, &out);
        log.begin();
        c.call(log);
        EXPECT_EQ(out.str(), std::string(c.line) + "\n");
    }
}

}  // namespace
}  // namespace sim
