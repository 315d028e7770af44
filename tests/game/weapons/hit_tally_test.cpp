// Every weapon hit reaches the run's damage tally and the run events under its weapon's item
// number; the end-of-run statistics and the balance report both read them.
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/shapes.h"
#include "engine/scene/overlap.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/enemies/enemy_contorller.h"
#include "game/weapons/projectile.h"

namespace {

using engine::Vec2;
using engine::Vec3;

class HitTallyTest : public test::BareBattleTest {
protected:
    HitTallyTest() {
        make_main_canvas();
        pig = enemy_template<game::EnemyContorller>("Pig", [this](game::EnemyContorller& e) {
            e.Hp = 30.0f;
            e.speed = 0.0f;
            e.expItem = gem_template();
            e.hitText = hit_text_template();
        });
        sword = &world.create("Sword");
        own = &sword->add<engine::BoxShape>(Vec2{0.1f, 0.1f});
    }

    // A hit of `h` by weapon `weapon` on `target`, as a begin-overlap delivers it.
    bool strike(engine::Entity& target, float h, int weapon, int& pierced, int limit) {
        const engine::Shape* other = target.get<engine::BoxShape>();
        const engine::Overlap o{target, engine::ShapeKind::Box, *own, *other};
        return game::pierce_hit(o, h, weapon, pierced, limit);
    }

    engine::Entity& boss() {
        engine::TemplateRef t = world.create_template("Boss");
        engine::Entity& p = world.prototype(t);
        p.set_tag("EnemyBoss");
        p.set_layer(game::layers::kEnemy);
        p.add<engine::BoxShape>(Vec2{0.45f, 0.45f});
        p.add<engine::SpriteRenderer>("boss");
        p.add<game::BossEnemyController>().hitText = hit_text_template();
        return world.instantiate(t, Vec3{3.0f, 0.0f, 0.0f}, 0.0f, container);
    }

    engine::TemplateRef pig;
    engine::Entity* sword = nullptr;
    engine::BoxShape* own = nullptr;
};

TEST_F(HitTallyTest, HitsCountByWeaponWithTheirTargetsKindAndTheKillingBlowInFull) {
    engine::Entity& a = spawn<game::EnemyContorller>(pig, Vec2{1.0f, 0.0f}).entity();
    engine::Entity& b = boss();
    int pierced = 0;
    const int unlimited = std::numeric_limits<int>::max();
    strike(a, 12.5f, 3, pierced, unlimited);
    strike(a, 40.0f, 7, pierced, unlimited);  // kills: 30 hit points, counted as 40
    strike(b, 100.0f, 7, pierced, unlimited);
    EXPECT_EQ(pierced, 3);

    ASSERT_EQ(events.hits.size(), 3u);
    const test::BareBattleEvents::Hit expected[] = {
        {3, 12.5f, "Pig"}, {7, 40.0f, "Pig"}, {7, 100.0f, "Boss"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events.hits[i].weapon, expected[i].weapon);
        EXPECT_FLOAT_EQ(events.hits[i].damage, expected[i].damage);
        EXPECT_EQ(events.hits[i].target, expected[i].target);
    }
    EXPECT_DOUBLE_EQ(run->stats.damage[3], 12.5);
    EXPECT_DOUBLE_EQ(run->stats.damage[7], 140.0);
    EXPECT_DOUBLE_EQ(run->stats.total_damage(), 152.5);
    EXPECT_EQ(run->stats.kills, 1);
    EXPECT_EQ(events.kills.size(), 1u);
}

TEST_F(HitTallyTest, ADyingEnemyIsNotKilledTwiceAndNonEnemiesAreNotHit) {
    engine::Entity& a = spawn<game::EnemyContorller>(pig, Vec2{1.0f, 0.0f}).entity();
    engine::Entity& wall = world.create("Wall");
    wall.add<engine::BoxShape>(Vec2{1.0f, 1.0f});
    int pierced = 0;
    strike(a, 50.0f, 0, pierced, 10);
    strike(a, 50.0f, 0, pierced, 10);  // still there for its death delay
    strike(wall, 50.0f, 0, pierced, 10);
    EXPECT_EQ(pierced, 2);
    EXPECT_EQ(run->stats.kills, 1);
    EXPECT_EQ(events.hits.size(), 2u);
}

// A weapon number outside 0-11 still reaches the events (the log shows the fault) but never
// the tally, whose array it would overrun.
TEST(RunStats, OutOfRangeWeaponsAreNotTallied) {
    game::RunStats s;
    for (int weapon : {-1, 12, 200}) s.add_damage(weapon, 5.0f);
    s.add_damage(0, 1.0f);
    s.add_damage(11, 2.0f);
    EXPECT_DOUBLE_EQ(s.total_damage(), 3.0);
    EXPECT_DOUBLE_EQ(s.damage[11], 2.0);
}

}  // namespace
