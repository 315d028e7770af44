// Gems, contact damage and damage numbers: the small behaviours around enemies.
#include <gtest/gtest.h>

#include "game/enemies/enemy_motion.h"

#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_rect.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/enemies/enemy_motion.h"
#include "game/enemies/enemy_trigger.h"
#include "game/enemies/exp_controller.h"
#include "game/enemies/hp_text_controler.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using game::GlobalToolBox;

class PickupTest : public test::BareBattleTest {
protected:
    // Instantiates the template directly rather than through game::drop_gem. Gems made this way
    // are destroyed once collected, while those from drop_gem are kept inactive for the next drop,
    // so a test picks the path it means to check.
    engine::Entity& drop(engine::TemplateRef t, Vec2 at) {
        return world.instantiate(t, Vec3{at, 0.0f});
    }
    // An enemy-shaped holder with a contact child, as enemy templates carry it.
    game::EnemyTrigger& contact(Vec2 at, float hit = 35.0f) {
        engine::Entity& body = world.create("Pig", container);
        body.set_position(Vec3{at, 0.0f});
        engine::Entity& shape = world.create("Contact", &body);
        shape.set_layer(game::layers::kEnemyContact);
        shape.add<engine::BoxShape>(Vec2{0.5f, 0.5f});
        // The hit is set on a plain value before the add, because adding the component already
        // scales it to the stage. ContactDamageFollowsTheStage relies on this: it reads the scaled
        // hit from the returned reference without running a step.
        game::EnemyTrigger t;
        t.hit = hit;
        return shape.add<game::EnemyTrigger>(t);
    }
};

// The reach is the template's 2.0 times the buff of 1.5, so 3.0 units. A gem 2.9 away is inside
// and moves; one at exactly 3.0 stays. The speed of 5 gives 5 * 0.02 = 0.1 units a step, so the
// moving gem ends at 2.8.
TEST_F(PickupTest, GemsFollowOnlyFromStrictlyInsideTheirReach) {
    GlobalToolBox::expRangeBuff = 1.5f;
    engine::TemplateRef t = gem_template(2.0f, 5.0f);
    struct Case {
        float away;
        bool follows;
    } cases[] = {{2.9f, true}, {3.0f, false}, {10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        engine::Entity& g = drop(t, Vec2{c.away, 0.0f});
        step();  // comes in range
        EXPECT_EQ(g.position().x, c.away) << "the first move is one step later";
        step();
        EXPECT_NEAR(g.position().x, c.follows ? c.away - 0.1f : c.away, 1e-5f);
        world.destroy(g);
    }
}

TEST_F(PickupTest, AFollowingGemKeepsFollowing) {
    engine::Entity& g = drop(gem_template(2.0f, 5.0f), Vec2{1.0f, 0.0f});
    step(2);
    // No player is made here: the gem steers by this shared position, not by an entity.
    GlobalToolBox::playerPosition = {-50.0f, 0.0f};
    const float x = g.position().x;
    step(10);
    EXPECT_NEAR(g.position().x, x - 1.0f, 1e-4f);
    EXPECT_EQ(g.position().z, 0.0f);
}

// The buff is raised while the gems already lie there, so the reach has to be worked out anew as
// they step, not fixed when they are made. With 1000 it spans 1000 units, which takes in the gems
// 40 and 300 away.
TEST_F(PickupTest, GlobalSuctionPullsEveryGemAtItsNextStep) {
    engine::TemplateRef t = gem_template(1.0f, 5.0f);
    engine::Entity& a = drop(t, Vec2{40.0f, 0.0f});
    engine::Entity& b = drop(t, Vec2{0.0f, -300.0f});
    step();
    EXPECT_EQ(a.position().x, 40.0f);
    GlobalToolBox::expRangeBuff = 1000.0f;
    // Two steps, as elsewhere: the first finds the gem in range, the second moves it.
    step(2);
    EXPECT_LT(a.position().x, 40.0f);
    EXPECT_GT(b.position().y, -300.0f);
}

TEST_F(PickupTest, TouchingThePlayerCollectsEachGemOnce) {
    game::PlayerController& p = make_player();
    engine::TemplateRef t = gem_template();
    engine::EntityRef a = drop(t, Vec2{0.1f, 0.0f});
    engine::EntityRef b = drop(t, Vec2{-0.1f, 0.0f});
    step();  // both in the same step
    EXPECT_EQ(p.expNum, 2.0f);
    EXPECT_EQ(events.gems, 2);
    ASSERT_TRUE(a);
    // Leaving play and hiding happen in the pickup step itself, while the entity lives on for 0.2
    // s. Nothing further may be counted in that time, which the last check of expNum confirms.
    EXPECT_EQ(a->layer(), game::layers::kOutOfPlay);
    EXPECT_FALSE(a->get<engine::SpriteRenderer>()->visible());
    EXPECT_EQ(sound.played(), (std::vector<std::string>{"pickup", "pickup"}));
    run_seconds(0.18f);
    EXPECT_TRUE(a);
    run_seconds(0.02f);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(p.expNum, 2.0f);
}

// Gems dropped by the game are kept once collected and dropped again: the same entity
// comes back lying at its new place, as its template makes it, and is collected anew.
TEST_F(PickupTest, CollectedGemsAreDroppedAgainAsFreshOnes) {
    game::PlayerController& p = make_player();
    const engine::TemplateRef t = gem_template(1.0f, 5.0f);
    engine::EntityRef first = game::drop_gem(world, t, Vec3{0.1f, 0.0f, 0.0f});
    // Changes something the template sets, so that the reuse below has to put it back: the scale
    // must return to the prototype's, just as the layer and the visibility changed by the pickup
    // must.
    first->set_local_scale(Vec3{0.3f, 0.3f, 1.0f});  // a five-kill gem
    step();
    EXPECT_EQ(p.expNum, 1.0f);
    run_seconds(0.2f);
    ASSERT_TRUE(first) << "kept for the next drop";
    EXPECT_FALSE(first->active());

    // The first drop takes the one parked gem. The second finds the pool empty and has to make a
    // new entity.
    engine::Entity& again = game::drop_gem(world, t, Vec3{4.0f, 0.0f, 0.0f});
    engine::Entity& other = game::drop_gem(world, t, Vec3{-4.0f, 0.0f, 0.0f});  // none left
    EXPECT_EQ(&again, first.get());
    EXPECT_NE(&other, first.get());
    EXPECT_TRUE(again.active());
    EXPECT_EQ(again.layer(), world.prototype(t).layer());
    EXPECT_EQ(again.local_scale().x, world.prototype(t).local_scale().x);
    EXPECT_TRUE(again.get<engine::SpriteRenderer>()->visible());
    run_seconds(0.5f);
    EXPECT_EQ(again.position().x, 4.0f) << "lies still out of reach, not following as before";

    // Both are moved: gems steer by the shared position, but the player's body is what collects
    // them. The reused gem at 4.0 is then 0.5 away, inside its reach of 1.0, while the other at
    // -4.0 is 7.5 away and stays, so expNum rises by one.
    GlobalToolBox::playerPosition = {3.5f, 0.0f};
    p.entity().set_position(Vec3{3.5f, 0.0f, 0.0f});
    run_seconds(0.2f);
    EXPECT_EQ(p.expNum, 2.0f) << "collected again";
    EXPECT_EQ(events.gems, 2);
    EXPECT_EQ(sound.played(), (std::vector<std::string>{"pickup", "pickup"}));
}

// Hundreds of gems are drawn darker, the more the darker, and brighten again as they are
// collected; their shapes stay as they were.
TEST_F(PickupTest, ACrowdOfGemsIsDrawnDimmerAndBrightensAsItThins) {
    GlobalToolBox::playerPosition = {1000.0f, 0.0f};  // no gem comes within reach
    const engine::TemplateRef t = gem_template();
    std::vector<engine::EntityRef> gems;
    // Brings the number of gems to n by dropping or destroying at the back, then returns the
    // colour of the front gem. That gem survives all the cases, since none asks for fewer than 10,
    // so one sprite is seen to darken and to brighten again.
    auto drop_to = [&](std::size_t n) {
        while (gems.size() < n)
            gems.push_back(game::drop_gem(world, t, Vec3{0.01f * gems.size(), 0.0f, 0.0f}));
        while (gems.size() > n) {
            world.destroy(*gems.back().get());
            gems.pop_back();
        }
        // The gems take the colour for the new count during a step, so it must run before the
        // colour is read.
        step();
        return gems.front()->get<engine::SpriteRenderer>()->color();
    };
    // The cases share one world and build on each other, so their order matters. kCrowdFrom gems
    // are still at full brightness, 375 are halfway to kCrowdDim, 800 have reached it, and going
    // down to 20 restores 1.0.
    struct Case {
        std::size_t lying;
        float brightness;
    } cases[] = {{10, 1.0f},
                 {static_cast<std::size_t>(game::ExpController::kCrowdFrom), 1.0f},
                 {375, (1.0f + game::ExpController::kCrowdDim) / 2.0f},
                 {800, game::ExpController::kCrowdDim},
                 {20, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lying);
        const engine::Color drawn = drop_to(c.lying);
        EXPECT_NEAR(drawn.r, c.brightness, 1e-4f);
        // The dimming is the same in red and green and leaves alpha alone: gems get darker, not
        // more transparent.
        EXPECT_EQ(drawn.g, drawn.r);
        EXPECT_EQ(drawn.a, 1.0f);
    }
    EXPECT_EQ(gems.front()->get<engine::BoxShape>()->size, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(gems.front()->local_scale().x, 0.2f);
}

TEST_F(PickupTest, AnInvulnerablePlayerNeitherCollectsNorTakesContact) {
    game::PlayerController& p = make_player();
    step();
    p.GetHurt(5.0f);  // costs nothing, switches the body off for 0.5 s
    drop(gem_template(), Vec2{0.2f, 0.0f});
    contact(Vec2{-0.2f, 0.0f});
    // 24 steps, one short of the 0.5 s for which the body is off. Gem and contact both overlap the
    // player's place all this time without effect.
    run_seconds(0.48f);
    EXPECT_EQ(p.expNum, 0.0f);
    EXPECT_EQ(p.Hp, 240.0f);
    run_seconds(0.02f);  // body back: both begin again
    EXPECT_EQ(p.expNum, 1.0f);
    // The contact's hit of 35 costs 30, just as the hurt of 5 above cost nothing: 5 comes off
    // either way, so 240 becomes 210.
    EXPECT_EQ(p.Hp, 210.0f);
}

TEST_F(PickupTest, ContactHurtsEveryHalfSecondWhileTouching) {
    game::PlayerController& p = make_player();
    contact(Vec2{0.3f, 0.0f});
    step();
    EXPECT_EQ(events.hurts.size(), 1u);
    // The first hurt comes at the first touch, the second 0.5 s later. 0.98 s more stops one step
    // before the third, which falls due at 1.0 s.
    run_seconds(0.98f);
    EXPECT_EQ(events.hurts.size(), 2u);
    run_seconds(0.02f);
    EXPECT_EQ(events.hurts.size(), 3u);
    EXPECT_EQ(p.Hp, 240.0f - 3 * 30.0f);
}

// In mode 0 the hit grows by a factor of 1.2 a night: 35 * 1.2^3 = 60.48 at night 3. Modes 1 and 2
// give 24, the latter even at night 5, and mode 3 leaves the template's 35.
TEST_F(PickupTest, ContactDamageFollowsTheStage) {
    struct Case {
        int mode;
        int night;
        float want;
    } cases[] = {{0, 3, 60.48f}, {0, 0, 35.0f}, {1, 0, 24.0f}, {2, 5, 24.0f}, {3, 4, 35.0f}};
    make_player();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " night " << c.night);
        GlobalToolBox::gameMode = c.mode;
        run->nightLevel = c.night;
        EXPECT_NEAR(contact(Vec2{50.0f, 0.0f}).hit, c.want, 1e-4f);
    }
}

TEST_F(PickupTest, DamageNumbersRiseThenVanishAfterTheirLifetime) {
    engine::Entity& canvas = make_main_canvas();
    engine::Entity& n = world.instantiate(hit_text_template(0.5f, 100.0f), &canvas);
    engine::UiRect& rect = *n.get<engine::UiRect>();
    // The rect is a plain reference that dies with the number, so the ref is what tells whether it
    // may still be read.
    engine::EntityRef ref = n;
    rect.set_canvas_centre(Vec2{500.0f, 800.0f});
    run_seconds(0.2f);
    EXPECT_NEAR(rect.canvas_centre().y, 800.0f - 20.0f, 1e-3f) << "up is -y on the canvas";
    EXPECT_EQ(rect.canvas_centre().x, 500.0f);

    // A time scale of 0 holds both the rise and the lifetime. The 1.0 s run here does not count:
    // 0.2 s before it and 0.28 s after make 0.48 s, and the next step completes the 0.5 s.
    world.set_time_scale(0.0f);
    run_seconds(1.0f);
    ASSERT_TRUE(ref);
    EXPECT_NEAR(rect.canvas_centre().y, 780.0f, 1e-3f);

    world.set_time_scale(1.0f);
    run_seconds(0.28f);
    EXPECT_TRUE(ref);
    run_seconds(0.02f);
    EXPECT_FALSE(ref);
}

// Numbers shown by the game are hidden and shown again rather than made anew: the same
// entity comes back with its new text and a full life, and a paused game holds it.
TEST_F(PickupTest, VanishedDamageNumbersAreShownAgainWithANewTextAndAFullLife) {
    engine::EntityRef canvas = make_main_canvas();
    const engine::TemplateRef number = hit_text_template(0.5f, 100.0f);
    // Lists the active children. Hidden numbers stay children of the canvas, so comparing this
    // with children().size() tells reuse from a new entity.
    auto shown = [&] {
        std::vector<engine::Entity*> out;
        for (engine::Entity* c : canvas.get()->children())
            if (c->active()) out.push_back(c);
        return out;
    };
    game::show_damage_number(world, number, canvas, Vec3{}, 12.7f);
    ASSERT_EQ(shown().size(), 1u);
    engine::EntityRef first = *shown()[0];
    // The fraction is cut off, not rounded: 12.7 shows as 12.
    EXPECT_EQ(first.get()->get<engine::Text>()->text(), "12");

    run_seconds(0.5f);
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(first) << "kept for the next number";

    game::show_damage_number(world, number, canvas, Vec3{}, 40.0f);
    game::show_damage_number(world, number, canvas, Vec3{}, 7.0f);  // none left: a new one
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(canvas.get()->children().size(), 2u);
    EXPECT_EQ(first.get()->get<engine::Text>()->text(), "40");
    EXPECT_EQ(first.get()->local_scale().x, 1.0f);

    world.set_time_scale(0.0f);
    run_seconds(2.0f);
    EXPECT_EQ(shown().size(), 2u) << "a paused game holds them";
    world.set_time_scale(1.0f);
    run_seconds(0.48f);
    EXPECT_EQ(shown().size(), 2u) << "the reused one lives its full half second again";
    run_seconds(0.04f);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(canvas.get()->children().size(), 2u);
}

}  // namespace
