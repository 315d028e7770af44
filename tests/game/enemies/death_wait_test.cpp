// A slain enemy drops its gem and goes 0.25 s after the blow. Deaths begun together share
// their wait, and must still end as if each had waited alone: in the order they began,
// after every routine started before them and before every one started after, and not at
// all for an enemy destroyed or hidden meanwhile.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_contorller.h"

namespace {

using engine::Vec2;
using game::EnemyContorller;

// Waits as long as a death and notes which of `enemies` are still there.
engine::Routine look_after(float s, const std::vector<engine::EntityRef>* enemies,
                           std::vector<std::vector<bool>>* seen) {
    co_await engine::wait(engine::GameSeconds(s));
    std::vector<bool> there;
    for (const engine::EntityRef& e : *enemies) there.push_back(static_cast<bool>(e));
    seen->push_back(there);
}

engine::Routine wake_after(float s, bool* woke) {
    co_await engine::wait(engine::GameSeconds(s));
    *woke = true;
}

class DeathWaitTest : public test::BareBattleTest {
protected:
    DeathWaitTest() { game::GlobalToolBox::isHitTextDisplay = 1; }
    ~DeathWaitTest() override { world.scheduler().stop_all(owner); }

    engine::TemplateRef gem = gem_template();
    engine::TemplateRef pig = enemy_template<EnemyContorller>("Pig", [this](EnemyContorller& e) {
        e.Hp = 1.0f;
        e.speed = 0.0f;
        e.expItem = gem;
    });

    engine::EntityRef enemy(float x) { return spawn<EnemyContorller>(pig, Vec2{x, 3.0f}).entity(); }
    static void kill(const engine::EntityRef& e) { e->get<EnemyContorller>()->GetHurt(5.0f); }
    void look() { world.scheduler().start(look_after(0.25f, &enemies, &seen), owner); }
    std::size_t gems() const { return world.find_all_with_tag("gem").size(); }

    engine::RoutineOwner owner;
    std::vector<engine::EntityRef> enemies;
    std::vector<std::vector<bool>> seen;
};

TEST_F(DeathWaitTest, RoutinesStartedAmongTheKillsSeeTheDeathsAsBefore) {
    for (int i = 0; i < 3; ++i) enemies.push_back(enemy(static_cast<float>(i)));
    look();
    kill(enemies[0]);
    kill(enemies[1]);
    look();
    kill(enemies[2]);
    look();
    step(30);
    const std::vector<std::vector<bool>> want = {
        {true, true, true}, {false, false, true}, {false, false, false}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(gems(), 3u);
}

// Kills of later steps end in the step their own wait would: each kill is timed against a
// routine begun with it.
TEST_F(DeathWaitTest, EachStepsDeathsEndWhenTheirOwnWaitWould) {
    const int kills_at[] = {0, 0, 1, 5, 5, 13};
    bool done[std::size(kills_at)] = {};
    for (std::size_t i = 0; i < std::size(kills_at); ++i)
        enemies.push_back(enemy(static_cast<float>(i)));
    std::size_t next = 0;
    for (int s = 0; s < 40; ++s) {
        while (next < std::size(kills_at) && kills_at[next] == s) {
            kill(enemies[next]);
            world.scheduler().start(wake_after(0.25f, &done[next]), owner);
            ++next;
        }
        step();
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(static_cast<bool>(enemies[i]), !done[i]) << "step " << s;
        }
    }
    EXPECT_EQ(gems(), std::size(kills_at));
}

// The gems beside them still drop; one shown again is not ended later either.
TEST_F(DeathWaitTest, ADeathWhoseEnemyWasDestroyedOrHiddenMeanwhileIsLeftOut) {
    for (int i = 0; i < 4; ++i) enemies.push_back(enemy(static_cast<float>(i)));
    for (const engine::EntityRef& e : enemies) kill(e);
    step(5);
    world.destroy(*enemies[1]);
    enemies[2]->set_active(false);
    step(20);
    EXPECT_FALSE(enemies[0]);
    EXPECT_FALSE(enemies[3]);
    ASSERT_TRUE(enemies[2]);
    enemies[2]->set_active(true);
    step(30);
    EXPECT_TRUE(enemies[2]) << "its death was stopped with the hiding";
    EXPECT_EQ(gems(), 2u);
}

}  // namespace
