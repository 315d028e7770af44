/*
 * Simulates a small fight without a window and counts what happens. run_headless_demo owns the
 * Tally; build puts its address into the enemy template, the blade and the spawner, whose
 * callbacks add to it while the runner advances the World. Overlap events drive the scoring:
 * Walker counts touches on the player, Blade counts and destroys enemies. The Tally and the
 * physics are declared outside the World's block because the World's contents use them for as long
 * as it lives.
 */
#include "headless_demo.h"

#include <chrono>
#include <cmath>
#include <ostream>

#include "engine/headless/headless_runner.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace demo {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kPlayerLayer = 1;
constexpr int kEnemyLayer = 2;
constexpr int kBladeLayer = 3;

struct Tally {
    int spawned = 0, slain = 0, hits = 0;
};

struct Steering : engine::Cloneable<Steering> {
    float speed = 3.0f;
    Vec2 wish{};
    // The stick is read once a frame and kept, so the steps move by the last value seen.
    void on_frame() override { wish = world().input().joystick(); }
    void on_step() override {
        Vec3 p = entity().position();
        entity().set_position(Vec3{p.xy() + wish * (speed * world().step_delta().value), p.z});
    }
};

struct Walker : engine::Cloneable<Walker> {
    engine::EntityRef target;
    float speed = 1.2f;
    Tally* tally = nullptr;
    // Looked up once per enemy, so the player has to exist before the first one is spawned.
    void on_create() override { target = world().find_with_tag("Player"); }
    void on_step() override {
        if (!target) return;
        Vec2 to = target->position().xy() - entity().position().xy();
        // On top of the player there is no usable direction to normalize, so the enemy stays put
        // for this step.
        if (to.length() < 1e-3f) return;
        Vec3 p = entity().position();
        entity().set_position(
            Vec3{p.xy() + to.normalized() * (speed * world().step_delta().value), p.z});
    }
    void on_overlap(const engine::Overlap& o) override {
        if (o.other.tag() == "Player") ++tally->hits;
    }
};

struct Blade : engine::Cloneable<Blade> {
    float degrees_per_second = 240.0f;
    Tally* tally = nullptr;
    void on_step() override {
        engine::Entity& e = entity();
        // Turns about the parent's current position, so the orbit follows the moving player; 240
        // degrees a second is one lap in 1.5 s. The entity must have a parent.
        e.rotate_around(e.parent()->position().xy(),
                        degrees_per_second * world().step_delta().value);
    }
    void on_overlap(const engine::Overlap& o) override {
        if (o.other.tag() != "enemy") return;
        ++tally->slain;
        world().destroy(o.other);
    }
};

struct Spawner : engine::Cloneable<Spawner> {
    engine::TemplateRef enemy;
    Tally* tally = nullptr;
    void on_start() override { start(waves()); }
    engine::Routine waves() {
        // Five enemies come at once, then five more every half second, about 10 per second of game
        // time. The co_await hands control back; without it this loop would never return.
        while (true) {
            for (int i = 0; i < 5; ++i) {
                float a = world().random().range(0.0f, 360.0f);
                // The ring of radius 7 is centred on the origin, not on the player.
                Vec2 at = engine::rotate(Vec2{7.0f, 0.0f}, a);
                world().instantiate(enemy, Vec3{at});
                ++tally->spawned;
            }
            co_await engine::wait(engine::GameSeconds(0.5f));
        }
    }
};

void build(engine::World& world, Tally& tally) {
    auto enemy = world.create_template("Pig");
    {
        auto& proto = world.prototype(enemy);
        proto.set_tag("enemy");
        proto.set_layer(kEnemyLayer);
        proto.add<engine::CircleShape>(0.3f);
        proto.add<Walker>().tally = &tally;
    }
    // The enemy reference is captured by value because the local ends with build, before the
    // screen is loaded; the tally belongs to the caller and outlives the World.
    world.register_screen("Demo", [&tally, enemy](engine::World& w) {
        auto& player = w.create("player");
        player.set_tag("Player");
        player.set_layer(kPlayerLayer);
        player.add<engine::BoxShape>(Vec2{0.6f, 0.8f});
        player.add<Steering>();
        auto& blade = w.create("blade", &player);
        blade.set_layer(kBladeLayer);
        blade.set_local_position(Vec3{1.5f, 0.0f, 0.0f});
        blade.add<engine::BoxShape>(Vec2{0.3f, 1.0f});
        blade.add<Blade>().tally = &tally;
        auto& home = w.create("EnemyHome");
        auto& s = home.add<Spawner>();
        s.enemy = enemy;
        s.tally = &tally;
    });
}

}  // namespace

DemoResult run_headless_demo(double seconds, std::uint64_t seed) {
    engine::PhysicsWorld physics;
    physics.set_layers_meet(kPlayerLayer, kEnemyLayer, true);
    physics.set_layers_meet(kBladeLayer, kEnemyLayer, true);
    Tally tally;
    DemoResult r;
    auto wall_start = std::chrono::steady_clock::now();
    {
        engine::World world(seed);
        world.add_system(physics);
        build(world, tally);
        world.load_screen_now("Demo");
        engine::HeadlessRunner runner(world);
        // The player circles, as a thumb on the joystick would.
        runner.before_each_frame([&world] {
            // At speed 3 and 0.8 radians a second the path is a circle of radius 3 / 0.8 = 3.75,
            // one lap in about 7.85 s.
            float t = static_cast<float>(world.game_time());
            world.input().set_joystick({std::cos(t * 0.8f), std::sin(t * 0.8f)});
        });
        runner.run_for(seconds);
        r.game_seconds = world.game_time();
        r.frames = runner.frames();
        // Counted inside the block, while the World still holds its entities.
        r.live_enemies = static_cast<int>(world.find_all_with_tag("enemy").size());
    }
    // Covers building the scene and tearing the World down as well as the run itself.
    r.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    r.spawned = tally.spawned;
    r.slain = tally.slain;
    r.hits_taken = tally.hits;
    return r;
}

void print(const DemoResult& r, std::ostream& out) {
    out << "headless demo: " << r.game_seconds << " s of game time in " << r.frames << " frames, "
        << r.wall_seconds << " s wall\n"
        << "  enemies spawned " << r.spawned << ", slain by the blade " << r.slain
        << ", still walking " << r.live_enemies << "\n"
        << "  contact hits on the player " << r.hits_taken << "\n";
}

}  // namespace demo
