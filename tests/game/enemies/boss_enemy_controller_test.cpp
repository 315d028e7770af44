/*
 * Checks a boss that outlives the hits thrown at it: damage adds up in ReduceHp, and creation
 * replaces the speed, size and total its template carries. A test writes any setting, night level
 * or player position first, spawns one boss through boss(), then hits it or steps the world.
 * Results are read back from the controller, its sprite material, the canvas's children and the
 * recorded events.
 */
#include "game/enemies/boss_enemy_controller.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/widgets.h"
#include "game/enemies/bare_battle_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::BossEnemyController;
using game::GlobalToolBox;

class BossTest : public test::BareBattleTest {
protected:
    engine::Entity& canvas = make_main_canvas();

    BossEnemyController& boss(Vec2 at) {
        engine::TemplateRef t = world.create_template("Boss");
        engine::Entity& p = world.prototype(t);
        p.set_tag("EnemyBoss");
        p.set_layer(game::layers::kEnemy);
        p.set_local_scale(Vec3{2.0f, 2.0f, 1.0f});
        p.add<engine::BoxShape>(Vec2{0.45f, 0.45f});
        p.add<engine::SpriteRenderer>("boss");
        p.add<engine::AudioSource>("boss");
        auto& b = p.add<BossEnemyController>();
        b.speed = 9.0f;  // overwritten on creation
        b.targetSize = {0.5f, 0.5f};
        // Differs from the 0 expected after creation, so a total carried over from the template
        // would show.
        b.ReduceHp = 77.0f;
        b.hitText = hit_text_template();
        return *world.instantiate(t, Vec3{at, 0.0f}, 0.0f, container).get<BossEnemyController>();
    }
};

TEST_F(BossTest, CreationFixesItsValuesWhateverTheTemplateAndNight) {
    run->nightLevel = 10;
    BossEnemyController& b = boss(Vec2{5.0f, 0.0f});
    EXPECT_EQ(b.speed, 1.5f);
    EXPECT_EQ(b.targetSize, (Vec2{1.8f, 1.8f}));
    EXPECT_EQ(b.ReduceHp, 0.0f);
    step();
    // One step is 0.02 s, so 1.5 units a second moves it 0.03 towards x = 0.
    EXPECT_NEAR(b.entity().position().x, 5.0f - 0.03f, 1e-5f);
    EXPECT_FALSE(b.entity().mirrored());
}

TEST_F(BossTest, HitsAddUpAndShowTheirNumbers) {
    BossEnemyController& b = boss(Vec2{1.0f, 0.0f});
    b.GetHurt(10.7f);
    b.GetHurt(20.6f);
    EXPECT_NEAR(b.ReduceHp, 31.3f, 1e-4f);
    // Hits a moment apart merge into one number showing their sum.
    ASSERT_EQ(canvas.children().size(), 1u);
    // The sum is truncated, not each hit: 10.7 + 20.6 = 31.3 shows 31, where 10 + 20 would show
    // 30.
    EXPECT_EQ(canvas.children()[0]->get<engine::Text>()->text(), "31");
    EXPECT_EQ(b.entity().get<engine::SpriteRenderer>()->material_int("_BeAttack"), 1);
    run_seconds(0.2f);
    EXPECT_EQ(b.entity().get<engine::SpriteRenderer>()->material_int("_BeAttack"), 0);
}

TEST_F(BossTest, NeverDiesAndNeverLeavesTheField) {
    // Three seconds at 1.5 units a second bring it only to about x = 25.5, a distance at which an
    // ordinary enemy would be removed.
    BossEnemyController& b = boss(Vec2{30.0f, 0.0f});
    engine::EntityRef ref = b.entity();
    b.GetHurt(1e9f);
    run_seconds(3.0f);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->layer(), game::layers::kEnemy);
    EXPECT_EQ(ref->parent(), container);
    EXPECT_TRUE(events.kills.empty());
    EXPECT_TRUE(events.despawns.empty());
    EXPECT_EQ(GlobalToolBox::numOfKillInRound, 0);
}

TEST_F(BossTest, SwitchedOffEffectsStillCountTheDamage) {
    // For both settings 1 means off.
    GlobalToolBox::isHitTextDisplay = 1;
    GlobalToolBox::isSparklingWhite = 1;
    BossEnemyController& b = boss(Vec2{1.0f, 0.0f});
    b.GetHurt(12.0f);
    EXPECT_EQ(b.ReduceHp, 12.0f);
    EXPECT_TRUE(canvas.children().empty());
    EXPECT_EQ(b.entity().get<engine::SpriteRenderer>()->material_int("_BeAttack"), 0);
}

TEST_F(BossTest, PulsesBetweenItsOwnSizes) {
    // A hundred steps cover about 3 units, so the boss keeps walking throughout.
    GlobalToolBox::playerPosition = {100.0f, 0.0f};
    BossEnemyController& b = boss(Vec2{});
    float smallest = 2.0f, largest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        step();
        smallest = std::min(smallest, b.entity().local_scale().x);
        largest = std::max(largest, b.entity().local_scale().x);
    }
    // Exact comparison works because the pulse stops on each end rather than stepping past it.
    EXPECT_EQ(smallest, 1.8f);
    EXPECT_EQ(largest, 2.0f);
}

}  // namespace
