/*
 * Checks what the enemy kinds share: scaling to the stage at creation, walking, facing and
 * pulsing, the reaction to a hit, and the two ways out of play, by death or by distance. Tests
 * build a template, spawn from it, then call GetHurt or advance game time and read the entity, the
 * recorded events and the kill counter. Stage values must be set before an enemy is created,
 * because creation reads them. A death finishes 0.25 s after the blow, so tests of the gem run
 * time past that point.
 */
#include "game/enemies/enemy_controller_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/widgets.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/bat_enemy_controller.h"
#include "game/enemies/enemy_contorller.h"
#include "game/enemies/shoot_enemy_controller.h"
#include "game/enemies/shoot_many_enemy_controller.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::EnemyContorller;
using game::EnemyControllerBase;
using game::GlobalToolBox;

enum class Kind { Melee, Bat, Shooter, Ring };

class EnemyTest : public test::BareBattleTest {
protected:
    engine::TemplateRef gem = gem_template();

    // Returns a template of the asked kind under a fresh numbered name, so one test can call it
    // repeatedly. It sets no gem, unlike melee().
    engine::TemplateRef kind_template(Kind kind, float hp, float speed) {
        const std::string name = "Enemy" + std::to_string(++templates_);
        auto set = [hp, speed](EnemyControllerBase& e) {
            e.Hp = hp;
            e.speed = speed;
        };
        switch (kind) {
            case Kind::Bat:
                return enemy_template<game::BatEnemyController>(name, set);
            case Kind::Shooter:
                return enemy_template<game::ShootEnemyController>(name, set);
            case Kind::Ring:
                return enemy_template<game::ShootManyEnemyController>(name, set);
            case Kind::Melee:
                // Melee leaves the switch and takes the return below, which also gives the
                // function a return on every path.
                break;
        }
        return enemy_template<EnemyContorller>(name, set);
    }
    EnemyContorller& melee(float hp, float speed, Vec2 at, const std::string& name = "Pig") {
        // The first template of a name keeps it (kill events report it); later ones are numbered.
        const std::string unique =
            world.find_template(name) ? name + std::to_string(++templates_) : name;
        // The lambda borrows hp and speed from this call, so it may only run before enemy_template
        // returns. The template is built anew each time, which lets two calls with one name differ
        // in their values.
        engine::TemplateRef t = enemy_template<EnemyContorller>(unique, [&](EnemyContorller& e) {
            e.Hp = hp;
            e.speed = speed;
            e.expItem = gem;
        });
        return spawn<EnemyContorller>(t, at);
    }
    std::size_t gems_on_field() const { return world.find_all_with_tag("gem").size(); }
    int material(const EnemyControllerBase& e) {
        return e.entity().get<engine::SpriteRenderer>()->material_int("_BeAttack");
    }
    // Looks for a dropped gem by the prototype's name. The prototype itself is not found, so null
    // means that no gem lies on the field.
    engine::Entity* find_gem() { return world.find(world.prototype(gem).name()); }
};

// One row of the scaling table. The time field counts down from 480 in the night modes, so 480 is
// the start and 0 the end, but counts up in seconds in endless mode.
struct Scaling {
    Kind kind;
    int mode;
    int night;
    int time;
    float hp, speed;  // template
    float want_hp, want_speed;
};

class EnemyScalingTest : public EnemyTest, public ::testing::WithParamInterface<Scaling> {};

TEST_P(EnemyScalingTest, CreationScalesHitPointsAndSpeedToTheStage) {
    const Scaling c = GetParam();
    GlobalToolBox::gameMode = c.mode;
    run->nightLevel = c.night;
    run->time = c.time;
    // Mode, night and time are already in place here; setting them after this line would leave the
    // enemy scaled to the old stage.
    auto& e = *world.instantiate(kind_template(c.kind, c.hp, c.speed), container)
                   .get<EnemyControllerBase>();
    // The tolerance is relative because results reach 165931184; the added 1e-4 still leaves room
    // in the row that expects 0.
    EXPECT_NEAR(e.Hp, c.want_hp, std::abs(c.want_hp) * 1e-4f + 1e-4f);
    EXPECT_NEAR(e.speed, c.want_speed, 1e-4f);
}

// Night 7 gives 10 x 1.2^7 = 35.83 hit points and a speed of 1 + 0.3 x 7 / 14 = 1.15. A bat with
// 240 s left has half the night behind it: 10 x 1.5 = 15. A shooter with 300 s left gets 3 x 180 /
// 480 = 1.125, so 11.25. Mode 2 follows the night growth but leaves the elapsed time out: the
// shooter at night 5 has 24.88 whatever its clock. Endless speed gains 1/60 per whole minute, up
// to 1.5.
INSTANTIATE_TEST_SUITE_P(
    Stages, EnemyScalingTest,
    ::testing::Values(
        // Nights: x 1.2 per night, speed capped at 1.3 from night 14.
        Scaling{Kind::Melee, 0, 0, 480, 10, 1, 10, 1},
        Scaling{Kind::Melee, 0, 7, 480, 10, 1, 35.8318f, 1.15f},
        Scaling{Kind::Melee, 0, 14, 480, 10, 1, 128.3918f, 1.3f},
        Scaling{Kind::Melee, 0, 15, 480, 10, 1, 154.0702f, 1.3f},
        Scaling{Kind::Melee, 2, 5, 480, 10, 2, 24.8832f, 2.2142857f},
        // Endless: by run time, the same for every kind from five minutes on.
        Scaling{Kind::Melee, 1, 0, 299, 10, 1, 90, 1.0666667f},
        Scaling{Kind::Melee, 1, 0, 300, 999, 1, 135, 1.0833333f},
        Scaling{Kind::Melee, 1, 0, 600, 10, 1, 645, 1.1666667f},
        Scaling{Kind::Melee, 1, 0, 840, 10, 1, 2045, 1.2333333f},
        Scaling{Kind::Melee, 1, 0, 900, 10, 1, 2454, 1.25f},
        Scaling{Kind::Melee, 1, 0, 1499, 10, 1, 12662.10f, 1.4f},
        Scaling{Kind::Melee, 1, 0, 1500, 10, 1, 18233.28f, 1.4166667f},
        Scaling{Kind::Melee, 1, 0, 2400, 10, 1, 4328148.8f, 1.5f},
        // The growth stops at 50 minutes, where a hit of 10 still tells in 32-bit floats.
        Scaling{Kind::Melee, 1, 0, 3000, 10, 1, 165931184.0f, 1.5f},
        Scaling{Kind::Melee, 1, 0, 18000, 10, 1, 165931184.0f, 1.5f},
        Scaling{Kind::Melee, 7, 9, 100, 10, 1, 10, 1},  // unknown mode: untouched
        // The bat adds the elapsed fraction of the night.
        Scaling{Kind::Bat, 0, 0, 480, 10, 2, 10, 2}, Scaling{Kind::Bat, 0, 0, 240, 10, 2, 15, 2},
        Scaling{Kind::Bat, 0, 2, 0, 10, 2, 28.8f, 2.0857143f},
        Scaling{Kind::Bat, 1, 0, 60, 10, 1, 30, 1.0166667f},
        // Shooters: three times the elapsed fraction, nothing at the very start.
        Scaling{Kind::Shooter, 0, 0, 480, 10, 1, 0, 1},
        Scaling{Kind::Shooter, 0, 0, 300, 10, 1, 11.25f, 1},
        Scaling{Kind::Ring, 0, 0, 240, 10, 1, 15, 1},
        Scaling{Kind::Ring, 0, 1, 0, 10, 1, 36, 1.0214286f},
        Scaling{Kind::Shooter, 2, 5, 100, 10, 1, 24.8832f, 1.1071428f}));

TEST_F(EnemyTest, WalksStraightAtThePlayerAndLandsOnIt) {
    // The offset is a 3-4-5 triangle: speed 5 covers 0.1 in a step, split into 0.06 across and
    // 0.08 down.
    EnemyContorller& e = melee(10, 5.0f, Vec2{3.0f, 4.0f});
    // A depth other than 0 shows that walking also puts the enemy back on the z = 0 plane.
    e.entity().set_position(Vec3{3.0f, 4.0f, 0.5f});
    step();
    EXPECT_NEAR(e.entity().position().x, 3.0f - 0.06f, 1e-5f);
    EXPECT_NEAR(e.entity().position().y, 4.0f - 0.08f, 1e-5f);
    EXPECT_EQ(e.entity().position().z, 0.0f);

    // Only 0.05 away with a step of 0.1: it must stop on the player, not swing past to -0.05.
    e.entity().set_position(Vec3{0.05f, 0.0f, 0.0f});
    step();
    EXPECT_EQ(e.entity().position(), (Vec3{0.0f, 0.0f, 0.0f}));
}

// An enemy exactly level with the player counts as left of it, so the middle case is mirrored too.
TEST_F(EnemyTest, FacesThePlayerMirroredWhenLevelOrLeftOfIt) {
    GlobalToolBox::playerPosition = {2.0f, 0.0f};
    struct Case {
        float x;
        bool mirrored;
    } cases[] = {{3.0f, false}, {2.0f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EnemyContorller& e = melee(10, 0.0f, Vec2{c.x, 1.0f});
        step();
        EXPECT_EQ(e.entity().mirrored(), c.mirrored);
        EXPECT_EQ(e.entity().right().x, c.mirrored ? -1.0f : 1.0f);
    }
}

TEST_F(EnemyTest, PulsesBetweenTargetSizeAndFullSizeAtItsSpeed) {
    GlobalToolBox::playerPosition = {100.0f, 0.0f};  // never reached in these steps
    EnemyContorller& e = melee(10, 5.0f, Vec2{});    // 0.04 scale units per step
    // The pair (x, y) steps along its diagonal, so each part moves 0.04 / sqrt 2.
    const float k = 0.04f / std::sqrt(2.0f);
    // With k about 0.028 the fourth step would reach 0.887 and is held at 0.9. The way up is held
    // at 1.0 in the same manner, but there the pulse spends one more step before shrinking again;
    // at the small end it turns at once.
    const float want[] = {1 - k,        1 - 2 * k,    1 - 3 * k, 0.9f, 0.9f + k,
                          0.9f + 2 * k, 0.9f + 3 * k, 1.0f,      1.0f, 1 - k};
    for (float x : want) {
        step();
        const Vec3 s = e.entity().local_scale();
        EXPECT_NEAR(s.x, x, 1e-5f);
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.z, 1.0f);
    }
    e.speed = 0.0f;  // as a dying enemy: the pulse stops where it is
    const Vec3 frozen = e.entity().local_scale();
    step(5);
    EXPECT_EQ(e.entity().local_scale(), frozen);
}

TEST_F(EnemyTest, DamageNumbersShowTheTruncatedHitOverTheEnemy) {
    engine::Entity& canvas = make_main_canvas();
    struct Case {
        float h;
        const char* text;
    } cases[] = {{37.9f, "37"}, {0.9f, "0"}, {12.0f, "12"}};
    // A new enemy for each hit keeps the numbers from merging, so the last child of the canvas is
    // the one this hit made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        engine::TemplateRef t = enemy_template<EnemyContorller>(
            "Pig" + std::to_string(++templates_), [this](EnemyContorller& e) {
                e.Hp = 100;
                e.hitText = hit_text_template();
            });
        auto& e = spawn<EnemyContorller>(t, Vec2{1.0f, 2.0f});
        e.GetHurt(c.h);
        ASSERT_FALSE(canvas.children().empty());
        engine::Entity& number = *canvas.children().back();
        EXPECT_EQ(number.get<engine::Text>()->text(), c.text);
        const Vec2 at = number.get<engine::UiRect>()->canvas_centre();
        EXPECT_NEAR(at.x, 540.0f + 192.0f, 1e-2f);  // 192 canvas pixels per world unit
        // Canvas y grows downwards: two units up is 960 - 2 x 192 = 576, less a further 0.1.
        EXPECT_NEAR(at.y, 960.0f - 384.0f - 0.1f, 1e-2f);
        EXPECT_EQ(number.local_scale(), (Vec3{1.0f, 1.0f, 1.0f}));
    }

    GlobalToolBox::isHitTextDisplay = 1;
    // Numbers from the cases above are still on the canvas, so the check is that the count does
    // not grow.
    const std::size_t before = canvas.children().size();
    engine::TemplateRef t = enemy_template<EnemyContorller>("Quiet", [this](EnemyContorller& e) {
        e.Hp = 100;
        e.hitText = hit_text_template();
    });
    spawn<EnemyContorller>(t, Vec2{}).GetHurt(5.0f);
    EXPECT_EQ(canvas.children().size(), before);
}

TEST_F(EnemyTest, AHitFlashesWhiteForAFifthOfASecondUnlessSwitchedOff) {
    EnemyContorller& e = melee(100, 0.0f, Vec2{});
    e.GetHurt(1.0f);
    EXPECT_EQ(material(e), 1);
    EXPECT_TRUE(e.entity().get<engine::SpriteRenderer>()->white());
    // Checked at 0.18 s and again at 0.22 s, one step either side of the 0.2 s flash.
    run_seconds(0.18f);
    EXPECT_EQ(material(e), 1);
    run_seconds(0.04f);
    EXPECT_EQ(material(e), 0);
    EXPECT_FALSE(e.entity().get<engine::SpriteRenderer>()->white());

    GlobalToolBox::isSparklingWhite = 1;
    e.GetHurt(1.0f);
    EXPECT_EQ(material(e), 0);
    // Both hits took their point; the setting removes the flash, not the damage.
    EXPECT_EQ(e.Hp, 98.0f);
}

// However long an endless run lasts, its enemies keep finite hit points that a hit lowers:
// growth without end reached infinity after about four hours, and nothing could kill them.
TEST_F(EnemyTest, LateEndlessEnemiesStayKillable) {
    GlobalToolBox::gameMode = 1;
    // The first time is where growth stops. Floats near 165931184 lie 16 apart, so taking 10 away
    // rounds to the next value down; a hit below 8 would round back and change nothing.
    for (int t : {3000, 18000, 1'000'000}) {
        SCOPED_TRACE(t);
        run->time = t;
        auto& e = *world.instantiate(kind_template(Kind::Melee, 10, 1), container)
                       .get<EnemyControllerBase>();
        ASSERT_TRUE(std::isfinite(e.Hp));
        const float before = e.Hp;
        e.GetHurt(10.0f);
        EXPECT_LT(e.Hp, before);
    }
}

TEST_F(EnemyTest, AKillTakesItOutOfPlayThenLeavesAGemAndGoes) {
    GlobalToolBox::playerPosition = {5.0f, 0.0f};
    EnemyContorller& e = melee(10, 1.0f, Vec2{1.0f, 1.0f}, "Wolf");
    step();
    // Copied after a step, so it is where the enemy fell and not where it was spawned.
    const Vec3 at = e.entity().position();
    e.GetHurt(10.0f);  // exactly 0 kills

    // All of this holds at once, before any time passes: the kill is reported and counted by the
    // blow, and only the gem and the removal wait.
    EXPECT_EQ(events.kills, std::vector<std::string>{"Wolf"});
    EXPECT_EQ(GlobalToolBox::numOfKillInRound, 1);
    EXPECT_EQ(e.entity().layer(), game::layers::kOutOfPlay);
    EXPECT_EQ(e.entity().parent(), nullptr);
    EXPECT_TRUE(container->children().empty()) << "no longer a weapon target";
    EXPECT_EQ(e.speed, 0.0f);
    EXPECT_EQ(material(e), 1);
    EXPECT_EQ(sound.played(), std::vector<std::string>{"death"});

    run_seconds(0.24f);
    EXPECT_EQ(find_gem(), nullptr);
    EXPECT_EQ(e.entity().position(), at) << "frozen while dying";
    // Taken while the enemy still exists. The next run destroys it, after which e dangles and only
    // this reference may be asked.
    engine::EntityRef enemy = e.entity();
    run_seconds(0.02f);
    engine::Entity* g = find_gem();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->position().xy(), at.xy());
    EXPECT_EQ(g->local_scale(), (Vec3{0.2f, 0.2f, 1.0f})) << "the template's scale";
    EXPECT_FALSE(enemy);
}

TEST_F(EnemyTest, HitsOnADyingEnemyPayNoSecondKill) {
    EnemyContorller& e = melee(10, 0.0f, Vec2{});
    // Leaves -5 hit points, and the enemy stays in the world for another 0.25 s, so the second hit
    // reaches one already dead.
    e.GetHurt(15.0f);
    e.GetHurt(15.0f);
    run_seconds(0.5f);
    EXPECT_EQ(events.kills.size(), 1u);
    EXPECT_EQ(GlobalToolBox::numOfKillInRound, 1);
    EXPECT_EQ(gems_on_field(), 1u);
}

TEST_F(EnemyTest, FiveFoldGemsPayOneSmallGemPerFiveKills) {
    // With this on, numOfKillInRound also counts towards the next gem: kills one to four only
    // raise it, the fifth drops a gem of scale 0.3 and sets it back to 0.
    GlobalToolBox::isFiveExp = 1;
    for (int kill = 1; kill <= 5; ++kill) {
        SCOPED_TRACE(kill);
        melee(1, 0.0f, Vec2{}).GetHurt(1.0f);
        // Longer than the 0.25 s death, so a missing gem means that none was paid, not that it is
        // still to come.
        run_seconds(0.3f);
        engine::Entity* g = find_gem();
        if (kill < 5) {
            EXPECT_EQ(g, nullptr);
            EXPECT_EQ(GlobalToolBox::numOfKillInRound, kill);
        } else {
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->local_scale(), (Vec3{0.3f, 0.3f, 1.0f}));
            EXPECT_EQ(GlobalToolBox::numOfKillInRound, 0);
        }
    }
}

TEST_F(EnemyTest, FarEnemiesGoAtTheNextWholeSecondWithoutAGem) {
    struct Case {
        float distance;
        bool removed;
    } cases[] = {{16.5f, true}, {16.0f, false}, {15.65f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Events pile up over the cases, so the list is emptied for the count below to belong to
        // this one.
        events.despawns.clear();
        engine::EntityRef e = melee(10, 0.0f, Vec2{0.0f, c.distance}, "Snake").entity();
        run_seconds(0.98f);
        EXPECT_TRUE(e);
        run_seconds(0.02f);
        EXPECT_EQ(!e, c.removed);
        // Leaving by distance is reported as a despawn and never as a kill, so it earns nothing.
        EXPECT_EQ(events.despawns.size(), c.removed ? 1u : 0u);
        EXPECT_TRUE(events.kills.empty());
        EXPECT_EQ(find_gem(), nullptr);
        // A survivor is cleared away before the next case spawns its own enemy.
        if (e) world.destroy(*e);
    }
}

TEST_F(EnemyTest, PauseFreezesTheDeathAndTheRangeCheck) {
    EnemyContorller& dying = melee(1, 0.0f, Vec2{});
    // At 20 units it is out of range from the start, so only the halted clock can keep it in the
    // world.
    engine::EntityRef far = melee(1, 0.0f, Vec2{20.0f, 0.0f}).entity();
    dying.GetHurt(1.0f);
    world.set_time_scale(0.0f);
    // Far longer than both the 0.25 s death and the one-second check; either would have ended if
    // it ran on unscaled time.
    run_seconds(3.0f);
    EXPECT_TRUE(far);
    EXPECT_EQ(find_gem(), nullptr);
    world.set_time_scale(1.0f);
    // One second of running time is enough for both to finish from where they stood.
    run_seconds(1.0f);
    EXPECT_FALSE(far);
    EXPECT_NE(find_gem(), nullptr);
}

}  // namespace
