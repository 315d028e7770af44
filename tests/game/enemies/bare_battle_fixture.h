// A bare battle for the player's and the enemies' tests: the engine systems they talk to, a
// GlobalToolBox whose run state the test sets (its clock never starts: the entity holding it
// is inactive), recorded run events, and builders for the entities the screen would hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio.h"
#include "engine/headless/headless_services.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"
#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/exp_controller.h"
#include "game/enemies/hp_text_controler.h"
#include "game/player/player_controller.h"

namespace test {

struct BareBattleEvents : game::RunEvents {
    std::vector<std::string> kills, despawns;
    std::vector<float> hurts;  // hp after each hurt
    std::vector<int> levelups;
    int gems = 0;
    std::vector<int> gameovers;  // mode of each
    struct Hit {
        int weapon;
        float damage;
        std::string target;
    };
    std::vector<Hit> hits;
    void kill(std::string_view kind) override { kills.emplace_back(kind); }
    void despawn(std::string_view kind) override { despawns.emplace_back(kind); }
    void gem() override { ++gems; }
    void levelup(int level) override { levelups.push_back(level); }
    void hurt(float, float hp_after) override { hurts.push_back(hp_after); }
    void gameover(const game::GameOverReport& r) override { gameovers.push_back(r.mode); }
    void hit(int weapon, float damage, std::string_view target) override {
        hits.push_back({weapon, damage, std::string(target)});
    }
};

class BareBattleTest : public ::testing::Test {
protected:
    // Systems and services first: the World's entities talk to them until it is gone.
    engine::HeadlessServices services;
    engine::RecordingAudio sound;
    engine::AudioSystem audio{&sound};
    engine::PhysicsWorld physics;
    engine::RenderRegistry registry;
    game::GameContext context{services.services()};
    BareBattleEvents events;
    engine::World world{42};
    game::GlobalToolBox* run = nullptr;
    int templates_ = 0;
    engine::Entity* container = nullptr;

    BareBattleTest() {
        using G = game::GlobalToolBox;
        game::layers::apply_matrix(physics);
        world.add_system(context);
        world.add_system(physics);
        world.add_system(registry);
        world.add_system(audio);
        context.set_events(&events);

        engine::Entity& holder = world.create("GlobalToolBox");
        holder.set_active(false);
        run = &holder.add<G>();
        G::globalToolBox = run;
        container = &world.create("EnemyContainer");
        run->enemysTransform.push_back(container->ref());
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(engine::RealSeconds{engine::kFixedStep});
    }
    void run_seconds(float s) { step(static_cast<int>(s / engine::kFixedStep + 0.5f)); }

    // A template with the parts every enemy kind carries, and behaviour T set up by `setup`.
    template <class T, class F>
    engine::TemplateRef enemy_template(const std::string& name, F setup) {
        engine::TemplateRef t = world.create_template(name);
        engine::Entity& p = world.prototype(t);
        p.set_tag("enemy");
        p.set_layer(game::layers::kEnemy);
        p.add<engine::BoxShape>(engine::Vec2{0.6f, 0.6f});
        p.add<engine::SpriteRenderer>("enemy");
        p.add<engine::AudioSource>("death");
        setup(p.add<T>());
        return t;
    }
    template <class T>
    T& spawn(engine::TemplateRef t, engine::Vec2 at) {
        return *world.instantiate(t, engine::Vec3{at, 0.0f}, 0.0f, container).get<T>();
    }

    // The gem, the damage number, the canvas they go under and the camera that places them.
    engine::TemplateRef gem_template(float distance = 2.0f, float speed = 5.0f) {
        engine::TemplateRef t = world.create_template("ExpItem" + std::to_string(++templates_));
        engine::Entity& p = world.prototype(t);
        p.set_tag("gem");  // only so that tests can count them
        p.set_layer(game::layers::kGem);
        p.set_local_scale(engine::Vec3{0.2f, 0.2f, 1.0f});
        p.add<engine::BoxShape>(engine::Vec2{0.5f, 0.5f});
        p.add<engine::SpriteRenderer>("gem");
        p.add<engine::AudioSource>("pickup");
        auto& gem = p.add<game::ExpController>();
        gem.distance = distance;
        gem.speed = speed;
        return t;
    }
    engine::TemplateRef hit_text_template(float ttl = 0.5f, float speed = 90.0f) {
        engine::TemplateRef t = world.create_template("HitText" + std::to_string(++templates_));
        engine::Entity& p = world.prototype(t);
        p.set_local_scale(engine::Vec3{3.0f, 3.0f, 1.0f});
        p.add<engine::UiRect>(engine::Vec2{}, engine::Vec2{120.0f, 60.0f});
        p.add<engine::Text>();
        auto& h = p.add<game::HPTextControler>();
        h.ttl = ttl;
        h.speed = speed;
        return t;
    }
    engine::Entity& make_main_canvas() {
        engine::Entity& cam = world.create("Main Camera");
        cam.set_tag(engine::Camera::kMainTag);
        cam.add<engine::Camera>();
        engine::Entity& canvas = world.create("MainCanvas");
        canvas.set_tag("MainCanvas");
        canvas.add<engine::Canvas>();
        return canvas;
    }

    // The player as the battle screen builds it; cultivation comes from saved progress.
    game::PlayerController& make_player(engine::Vec2 at = {}) {
        engine::Entity& e = world.create("Player");
        e.set_tag("Player");
        e.set_layer(game::layers::kPlayer);
        e.set_position(engine::Vec3{at, 0.0f});
        game::GlobalToolBox::playerPosition = at;
        e.add<engine::Body>();
        e.add<engine::BoxShape>(engine::Vec2{0.5f, 0.8f});
        e.add<engine::SpriteRenderer>("player").set_color(engine::Color{0.2f, 0.4f, 0.6f, 1.0f});
        return e.add<game::PlayerController>();
    }
};

}  // namespace test
