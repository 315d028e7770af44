// The autoplay bot on small battles made of the game's own templates: which way it steers
// with enemies, bullets, gems and walls placed around the player; and a whole sim run with
// it, twice, to see the same seed give the same run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../game/enemies/bare_battle_fixture.h"
#include "bot.h"
#include "game/content/battle_content.h"
#include "game/enemies/bullet_controller.h"
#include "game/enemies/enemy_templates.h"
#include "heap_counter.h"
#include "simulation.h"

namespace {

using engine::Vec2;

constexpr float kSpeed = 3.0f;  // the player's speed with no buffs

Vec2 at_angle(float degrees, float r) {
    const float a = degrees * 3.14159265f / 180.0f;
    return Vec2{std::cos(a), std::sin(a)} * r;
}

float degrees_between(Vec2 a, Vec2 b) {
    const float c = engine::dot(a.normalized(), b.normalized());
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

class BotTest : public test::BareBattleTest {
protected:
    BotTest() {
        std::string error;
        auto content = game::load_battle_content(game::default_content_dir(), error);
        EXPECT_TRUE(content) << error;
        if (content) templates = game::install_battle_templates(world, *content);
        make_player();
        // The bot's first look at a battle marks the bullet and gem templates.
        sim::Bot(0).steer(world);
    }

    engine::Entity& enemy(const char* kind, Vec2 at) {
        return world.instantiate(templates.enemy(kind), engine::Vec3{at, 0.0f}, 0.0f, container);
    }
    engine::Entity& bullet(Vec2 at, Vec2 dir) {
        engine::Entity& b =
            world.instantiate(templates.bullets.at("EyeBullet"), engine::Vec3{at, 0.0f});
        b.get<game::BulletController>()->SetDir(dir);
        return b;
    }
    engine::Entity& gem(Vec2 at) {
        return world.instantiate(templates.gem, engine::Vec3{at, 0.0f});
    }
    // The four tagged edges of a frame centred on `centre`, as the battle screen builds it.
    void frame(Vec2 centre, float half_w, float half_h) {
        engine::Entity& f = world.create("Walls");
        f.set_position(engine::Vec3{centre, 0.0f});
        const std::pair<const char*, std::pair<Vec2, Vec2>> edges[] = {
            {"topwall", {{-half_w, half_h}, {half_w, half_h}}},
            {"bottomwall", {{-half_w, -half_h}, {half_w, -half_h}}},
            {"leftwall", {{-half_w, half_h}, {-half_w, -half_h}}},
            {"rightwall", {{half_w, half_h}, {half_w, -half_h}}},
        };
        for (const auto& [tag, ends] : edges) {
            engine::Entity& w = world.create(tag, &f);
            w.set_tag(tag);
            w.set_layer(game::layers::kWall);
            w.add<engine::EdgeShape>(ends.first, ends.second);
        }
    }
    Vec2 steer() { return bot.steer(world); }

    game::BattleTemplates templates;
    sim::Bot bot{1};
};

void expect_full_deflection(Vec2 v) {
    EXPECT_NEAR(v.length(), 1.0f, 1e-3f);
}

TEST_F(BotTest, NoPlayerNoSteering) {
    world.destroy(*world.find_with_tag("Player"));
    step();
    enemy("Pig", {1, 0});
    EXPECT_EQ(steer(), Vec2{});
}

struct OneSide {
    const char* kind;
    Vec2 at;
};

TEST_F(BotTest, RunsFromAnEnemyOnOneSide) {
    const OneSide cases[] = {{"Pig", {1.5f, 0}},
                             {"Pig", {-1.2f, 0.8f}},
                             {"Wolf", {0, -2}},
                             {"TiTan", {0.5f, 1.5f}},
                             {"Boss", {-1.2f, -1.2f}}};
    for (const OneSide& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.at.x) + "," +
                     std::to_string(c.at.y));
        engine::Entity& e = enemy(c.kind, c.at);
        sim::Bot fresh(1);
        const Vec2 v = fresh.steer(world);
        expect_full_deflection(v);
        EXPECT_LT(degrees_between(v, -c.at), 50.0f);
        world.destroy(e);
        step();
    }
}

TEST_F(BotTest, SurroundedItTakesTheOneGap) {
    // Ten places round the player, 1.8 units out; one left empty.
    for (const float gap : {0.0f, 108.0f, 252.0f}) {
        SCOPED_TRACE("gap at " + std::to_string(gap));
        std::vector<engine::Entity*> ring;
        for (int k = 0; k < 10; ++k) {
            const float a = gap + 36.0f * static_cast<float>(k);
            if (k != 0) ring.push_back(&enemy("Pig", at_angle(a, 1.8f)));
        }
        sim::Bot fresh(2);
        const Vec2 v = fresh.steer(world);
        expect_full_deflection(v);
        EXPECT_LT(degrees_between(v, at_angle(gap, 1)), 20.0f);
        for (engine::Entity* e : ring) world.destroy(*e);
        step();
    }
}

struct Shot {
    const char* name;
    Vec2 from;
    Vec2 dir;
    bool on_the_way;  // would hit a player running straight away from the enemy
};

TEST_F(BotTest, KeepsOutOfABulletsWay) {
    // An enemy on the left sends the player right; the bullet is seen twice, so its flight
    // is known, not guessed.
    const Shot cases[] = {
        {"crossing", {1.2f, 1.6f}, {0, -1}, true},
        {"head_on", {3.0f, 0}, {-1, 0}, true},
        {"flying_off", {1.0f, -0.5f}, {0, -1}, false},
    };
    enemy("Pig", {-1.2f, 0});
    for (const Shot& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Entity& b = bullet(c.from, c.dir);
        sim::Bot fresh(3);
        fresh.steer(world);
        step();
        const Vec2 b0 = b.position().xy();
        const Vec2 v = fresh.steer(world);
        expect_full_deflection(v);
        auto closest = [&](Vec2 d) {
            float m = 1e9f;
            for (float t = 0; t <= 0.9f; t += 0.02f) {
                m = std::min(m, engine::distance(d * kSpeed * t, b0 + c.dir * 4.0f * t));
            }
            return m;
        };
        EXPECT_EQ(closest({1, 0}) < 0.3f, c.on_the_way) << "the case is laid out wrong";
        EXPECT_GT(closest(v), 0.45f);
        if (!c.on_the_way) {
            EXPECT_LT(degrees_between(v, {1, 0}), 30.0f);
        }
        world.destroy(b);
        step();
    }
}

TEST_F(BotTest, HeadsForAGemWhenNothingThreatens) {
    for (const Vec2 g : {Vec2{3, 0}, Vec2{-2, 2}, Vec2{0.3f, -5}}) {
        SCOPED_TRACE(std::to_string(g.x) + "," + std::to_string(g.y));
        engine::Entity& e = gem(g);
        sim::Bot fresh(4);
        const Vec2 v = fresh.steer(world);
        expect_full_deflection(v);
        EXPECT_LT(degrees_between(v, g), 5.0f);
        world.destroy(e);
        step();
    }
}

TEST_F(BotTest, LeavesAGemBehindACrowd) {
    // The same crowd seen with and without a gem four units right: behind the crowd the gem
    // must not change the answer at all; beside it, the bot goes for it.
    struct Case {
        const char* name;
        std::vector<Vec2> crowd;
        bool goes;
    };
    const Case cases[] = {
        {"crowd_between", {{2, -0.8f}, {2, 0}, {2, 0.8f}}, false},
        {"crowd_between_far", {{3.2f, -0.6f}, {3.2f, 0.6f}}, false},
        {"crowd_beside", {{-0.8f, 3}, {0, 3}, {0.8f, 3}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<engine::Entity*> placed;
        for (const Vec2 p : c.crowd) placed.push_back(&enemy("Pig", p));
        const Vec2 without = sim::Bot(5).steer(world);
        engine::Entity& g = gem({4, 0});
        const Vec2 with = sim::Bot(5).steer(world);
        expect_full_deflection(with);
        if (c.goes) {
            EXPECT_LT(degrees_between(with, {1, 0}), 30.0f);
            EXPECT_NE(with, without);
        } else {
            EXPECT_EQ(with, without);
        }
        world.destroy(g);
        for (engine::Entity* e : placed) world.destroy(*e);
        step();
    }
}

TEST_F(BotTest, DoesNotPushIntoAWall) {
    // A frame that stays put: its right edge one unit to the right; the enemy on the left.
    frame({-2, 0}, 3, 5);
    enemy("Pig", {-1.2f, 0});
    const Vec2 v = steer();
    expect_full_deflection(v);
    EXPECT_LT(v.x * kSpeed * 0.9f, 1.0f - 0.35f);
    EXPECT_GT(std::abs(v.y), 0.7f);
}

TEST_F(BotTest, GetsOutOfACornerAlongAWall) {
    // Walls one unit right and one unit up; the enemy comes from the open corner.
    frame({-2, -2}, 3, 3);
    enemy("Pig", {-1.0f, -1.0f});
    const Vec2 v = steer();
    expect_full_deflection(v);
    EXPECT_LT(v.x * kSpeed * 0.9f, 1.0f - 0.35f);
    EXPECT_LT(v.y * kSpeed * 0.9f, 1.0f - 0.35f);
    float closest = 1e9f;
    for (float t = 0; t <= 0.9f; t += 0.02f) {
        closest = std::min(closest, engine::distance(v * kSpeed * t, {-1.0f, -1.0f}));
    }
    EXPECT_GT(closest, 0.6f);
}

TEST_F(BotTest, TheFrameAroundThePlayerIsNoWall) {
    // The battle's frame travels with the player, its right edge 2.8 units off.
    frame({0, 0}, 2.8f, 5);
    enemy("Pig", {-1.2f, 0});
    const Vec2 v = steer();
    EXPECT_LT(degrees_between(v, {1, 0}), 30.0f);
}

// The bot reads the battle every frame; once its buffers have grown to what it sees, reading
// it again must not ask the heap (the soak's allocations were nearly all the bot's).
TEST_F(BotTest, ReadingTheSameBattleAgainAllocatesNothing) {
    // A ring that hems the player in (the gap search), bullets in flight (their sightings
    // carried from frame to frame), gems, and walls.
    for (int k = 0; k < 10; ++k) enemy("Pig", at_angle(36.0f * static_cast<float>(k), 2.5f));
    for (int k = 0; k < 6; ++k) {
        const Vec2 from = at_angle(60.0f * static_cast<float>(k) + 30.0f, 6.0f);
        bullet(from, Vec2{-from.y, from.x}.normalized());
    }
    for (int k = 0; k < 5; ++k) gem(at_angle(72.0f * static_cast<float>(k), 4.0f));
    frame({2, 0}, 5, 7);
    for (int i = 0; i < 2; ++i) {
        steer();
        step();
    }
    std::size_t allocations = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t before = bench::heap_allocations();
        expect_full_deflection(steer());
        allocations += bench::heap_allocations() - before;
        step();
    }
    EXPECT_EQ(bot.sight().enemies.size(), 10u);
    EXPECT_EQ(bot.sight().bullets.size(), 6u);
    EXPECT_EQ(bot.sight().gems.size(), 5u);
    EXPECT_EQ(allocations, 0u);
}

TEST(BotRun, SameSeedSameRun) {
    sim::Options o;
    o.seed = 3;
    o.seconds = 40;
    o.steer = sim::Steer::Bot;
    o.pick = sim::Pick::Greedy;
    sim::Summary a, b;
    std::string error;
    ASSERT_TRUE(sim::run(o, a, error)) << error;
    ASSERT_TRUE(sim::run(o, b, error)) << error;
    EXPECT_EQ(a.spawned, b.spawned);
    EXPECT_EQ(a.killed, b.killed);
    EXPECT_EQ(a.gems, b.gems);
    EXPECT_EQ(a.picks, b.picks);
    EXPECT_EQ(a.hp, b.hp);
    EXPECT_EQ(a.damage, b.damage);
    EXPECT_GT(a.gems, 0);  // it went and got some
}

}  // namespace
