/*
 * Runs two kinds of shooting enemy and their bullets in the battle fixture's world, in steps of
 * 0.02 s, and checks when they fire, where the bullets go, how hard they hit and when they end.
 * Shooters are spawned from templates that carry a bullet template; fired bullets are found again
 * by their tag, and their direction is measured as the distance flown in one step. Other tests
 * instantiate a bullet themselves and aim it with SetDir. Stage and player position are shared
 * state, so they must be set before the shot or bullet that reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/bullet_controller.h"
#include "game/enemies/shoot_enemy_controller.h"
#include "game/enemies/shoot_many_enemy_controller.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::BulletController;
using game::GlobalToolBox;

class RangedTest : public test::BareBattleTest {
protected:
    // Initialised by a member function that uses the world and the template counter. This works
    // because both belong to the base class, which is complete before this member is built.
    engine::TemplateRef bullet = bullet_template();

    engine::TemplateRef bullet_template(float hit = 35.0f) {
        engine::TemplateRef t = world.create_template("Bullet" + std::to_string(++templates_));
        engine::Entity& p = world.prototype(t);
        p.set_tag("bullet");  // only so that tests can find them
        p.set_layer(game::layers::kEnemyBullet);
        p.add<engine::CircleShape>(0.1f);
        p.add<BulletController>().hit = hit;
        return t;
    }
    template <class T>
    T& shooter(Vec2 at, float interval) {
        engine::TemplateRef t = enemy_template<T>("Eye" + std::to_string(++templates_), [&](T& e) {
            // A speed of 0 keeps the shooter where it was put, so `at` remains the point its
            // bullets start from.
            e.Hp = 10;
            e.speed = 0;
            e.interval = interval;
            e.bullet = bullet;
        });
        return spawn<T>(t, at);
    }
    std::vector<engine::Entity*> bullets() const { return world.find_all_with_tag("bullet"); }
    // Flight of each bullet over one step.
    std::vector<Vec2> flights() {
        std::vector<Vec2> before;
        // The list is taken before the step, so bullets fired during it are left out. The pointers
        // are used again afterwards, so no listed bullet may end in that step.
        auto list = bullets();
        for (engine::Entity* b : list) before.push_back(b->position().xy());
        step();
        std::vector<Vec2> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            out.push_back(list[i]->position().xy() - before[i]);
        }
        return out;
    }
};

TEST_F(RangedTest, SingleShooterFiresAnAimedBulletEveryInterval) {
    GlobalToolBox::playerPosition = {0.0f, 0.0f};
    shooter<game::ShootEnemyController>(Vec2{3.0f, 4.0f}, 2.0f);
    run_seconds(1.98f);
    EXPECT_TRUE(bullets().empty());
    run_seconds(0.02f);
    ASSERT_EQ(bullets().size(), 1u);
    // Made at the shooter; it may already have flown the step it was made in.
    EXPECT_LE(engine::distance(bullets()[0]->position().xy(), Vec2{3.0f, 4.0f}), 0.0801f);
    const Vec2 d = flights()[0];
    // The shooter at (3, 4) is 5 units from the player at the origin, so the unit direction is
    // (-0.6, -0.8). At 4 units per second one 0.02 s step covers 0.08 units, split into -0.048 and
    // -0.064.
    EXPECT_NEAR(d.x, -0.6f * 4.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(d.y, -0.8f * 4.0f * 0.02f, 1e-5f);
    // Measuring the flight took one step, so this completes 4.0 s and the second shot. The first
    // bullet, 2 s old, is still within its 3 s life and is counted too.
    run_seconds(1.98f);
    EXPECT_EQ(bullets().size(), 2u);
}

TEST_F(RangedTest, RingShooterFiresSixBulletsCounterClockwiseFromUp) {
    shooter<game::ShootManyEnemyController>(Vec2{1.0f, 1.0f}, 1.5f);
    run_seconds(1.5f);
    ASSERT_EQ(bullets().size(), 6u);
    for (engine::Entity* b : bullets()) EXPECT_EQ(b->local_scale(), (Vec3{2.0f, 2.0f, 0.0f}));
    // Bullet k points 60 * k degrees counter-clockwise from up, that is (-sin, cos): k = 1 gives
    // (-0.866, 0.5). Results are matched by index, so the tag search must list the bullets in the
    // order they were fired.
    const std::vector<Vec2> want = {{0.0f, 1.0f},  {-0.866f, 0.5f}, {-0.866f, -0.5f},
                                    {0.0f, -1.0f}, {0.866f, -0.5f}, {0.866f, 0.5f}};
    const std::vector<Vec2> got = flights();
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        // Dividing by 0.08, the length of one step's flight, leaves the unit direction.
        EXPECT_NEAR(got[k].x / 0.08f, want[k].x, 1e-3f);
        EXPECT_NEAR(got[k].y / 0.08f, want[k].y, 1e-3f);
    }
    run_seconds(1.5f);
    EXPECT_EQ(bullets().size(), 12u);
}

TEST_F(RangedTest, ShootingStopsWithTheShooter) {
    auto& eye = shooter<game::ShootEnemyController>(Vec2{}, 1.0f);
    world.destroy(eye.entity());
    // Two full intervals, the first of which would have ended after the shooter was gone.
    run_seconds(2.0f);
    EXPECT_TRUE(bullets().empty());
}

TEST_F(RangedTest, BulletDamageFollowsTheStage) {
    struct Case {
        int mode;
        int night;
        bool player;
        float want;
    } cases[] = {{0, 2, true, 50.4f}, {0, 0, false, 35.0f}, {1, 9, true, 24.0f},
                 {2, 5, true, 24.0f}, {1, 0, false, 35.0f}, {4, 3, true, 35.0f}};
    game::PlayerController* p = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " night " << c.night);
        if (c.player && !p) p = &make_player();
        if (!c.player && p) {
            // No step runs between this and the new bullet, so the player must count as gone at
            // once. Clearing p lets a later case make another.
            world.destroy(p->entity());
            p = nullptr;
        }
        GlobalToolBox::gameMode = c.mode;
        run->nightLevel = c.night;
        auto& b = *world.instantiate(bullet, Vec3{50.0f, 0.0f, 0.0f}).get<BulletController>();
        EXPECT_NEAR(b.hit, c.want, 1e-4f);
    }
}

TEST_F(RangedTest, BulletFliesThreeSecondsAtFourUnitsPerSecond) {
    engine::Entity& b = world.instantiate(bullet, Vec3{20.0f, 0.0f, 0.0f});
    b.get<BulletController>()->SetDir({1.0f, 0.0f});
    engine::EntityRef ref = b;
    run_seconds(2.98f);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(ref->position().x, 20.0f + 4.0f * 2.98f, 1e-3f);
    run_seconds(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(RangedTest, BulletHurtsThePlayersBodyOnceAndGoes) {
    game::PlayerController& p = make_player();
    step();
    engine::Entity& b = world.instantiate(bullet, Vec3{0.6f, 0.0f, 0.0f});
    b.get<BulletController>()->SetDir({-1.0f, 0.0f});
    engine::EntityRef ref = b;
    // Ten steps would carry the bullet 0.8 units, from 0.6 to beyond the player's centre, so it
    // has to meet the body on the way.
    run_seconds(0.2f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(p.Hp, 240.0f - 30.0f);
}

TEST_F(RangedTest, BulletFliesOnThroughAnInvulnerablePlayer) {
    game::PlayerController& p = make_player();
    step();
    p.GetHurt(5.0f);  // costs nothing, opens the invulnerability
    engine::Entity& b = world.instantiate(bullet, Vec3{0.3f, 0.0f, 0.0f});
    b.get<BulletController>()->SetDir({-1.0f, 0.0f});
    engine::EntityRef ref = b;
    // Shorter than the 0.5 s of invulnerability, so the body stays off for the whole flight. The
    // bullet covers 1.2 units and ends near -0.9, well past the player.
    run_seconds(0.3f);
    ASSERT_TRUE(ref);
    EXPECT_LT(ref->position().x, -0.5f) << "passed through";
    EXPECT_EQ(p.Hp, 240.0f);
}

}  // namespace
