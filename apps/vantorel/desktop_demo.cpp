/*
 * Runs an interactive window scene: a player steered by the joystick, a field of wrapping drifters
 * that flash on overlap, and a canvas with labels and a button. run_desktop_demo opens the
 * session, makes the systems and registers build as the World's one screen, so the entities appear
 * when that screen is loaded. Movement runs in on_step and scales with the step's length, while
 * the number labels change in on_frame. The button holds the toasts and the audio by reference, so
 * both have to outlive the World.
 */
#include "desktop_demo.h"

#include <algorithm>
#include <optional>
#include <iostream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/text_renderer.h"
#include "desktop_session.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"


namespace demo {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kPlayerLayer = 1;
constexpr int kDrifterLayer = 2;
constexpr float kHalfW = 2.9f, kHalfH = 5.2f;

// The environment variable wins over the directory compiled in.
std::string content_dir() {
    if (const char* env = std::getenv("VANTOREL_CONTENT")) return env;
    return VANTOREL_CONTENT_DIR;
}

struct Steer : engine::Cloneable<Steer> {
    void on_step() override {
        Vec2 v = world().input().joystick();
        Vec3 p = entity().position();
        Vec2 next = p.xy() + v * (4.0f * world().step_delta().value);
        // Each axis is clamped by itself, so the player slides along an edge instead of sticking
        // to it.
        next.x = std::clamp(next.x, -kHalfW, kHalfW);
        next.y = std::clamp(next.y, -kHalfH, kHalfH);
        entity().set_position(Vec3{next, p.z});
    }
};

struct Drifter : engine::Cloneable<Drifter> {
    engine::RoutineHandle flash;
    void on_step() override {
        // Wrap around the view so the field stays full.
        Vec3 p = entity().position();
        // The wrap lines lie 0.2 beyond the half extents. The shift is the full span between them,
        // 2 * 2.9 + 0.4 = 6.2, so x = 3.15 becomes -3.05 and keeps its overshoot.
        if (p.x < -kHalfW - 0.2f) p.x += 2 * kHalfW + 0.4f;
        if (p.x > kHalfW + 0.2f) p.x -= 2 * kHalfW + 0.4f;
        if (p.y < -kHalfH - 0.2f) p.y += 2 * kHalfH + 0.4f;
        if (p.y > kHalfH + 0.2f) p.y -= 2 * kHalfH + 0.4f;
        entity().set_position(p);
    }
    void on_overlap(const engine::Overlap&) override {
        // A blink still waiting from an earlier overlap would call set_white(false) partway
        // through the new flash, so it is stopped first.
        stop(flash);
        flash = start(blink());
    }
    engine::Routine blink() {
        auto* s = entity().get<engine::SpriteRenderer>();
        s->set_white(true);
        co_await engine::wait(engine::GameSeconds(0.15f));
        s->set_white(false);
    }
};

struct Ticker : engine::Cloneable<Ticker> {
    int n = 0;
    void on_frame() override {
        // The value moves on by 7, so the text differs from the frame before: 7, 14, 21, kept
        // below 100000.
        if (auto* t = entity().get<engine::Text>()) t->set_text(std::to_string(++n * 7 % 100000));
    }
};

void build(engine::World& w, const DesktopDemoOptions& o, engine::Toasts& toasts,
           engine::AudioSystem& audio) {
    auto& cam = w.create("Main Camera");
    cam.set_tag("MainCamera");
    cam.add<engine::Camera>().set_background(engine::Color{0.11f, 0.14f, 0.2f, 1});

    auto& player = w.create("player");
    player.set_tag("Player");
    player.set_layer(kPlayerLayer);
    player.add<engine::SpriteRenderer>("demo_player").set_sort_order(10);
    player.add<engine::BoxShape>(Vec2{0.5f, 0.5f});
    player.add<Steer>();

    auto proto_ref = w.create_template("drifter");
    // The prototype is completed before the loop below, so that every drifter is instantiated with
    // all its components.
    auto& proto = w.prototype(proto_ref);
    proto.set_layer(kDrifterLayer);
    proto.add<engine::SpriteRenderer>("demo_drifter");
    proto.add<engine::CircleShape>(0.12f);
    proto.add<engine::Body>();
    proto.add<Drifter>();
    for (int i = 0; i < o.drifters; ++i) {
        // A braced list is evaluated left to right, so x is drawn before y and the order of random
        // draws is fixed.
        Vec3 at{w.random().range(-kHalfW, kHalfW), w.random().range(-kHalfH, kHalfH), 0};
        auto& d = w.instantiate(proto_ref, at);
        d.get<engine::Body>()->velocity = {w.random().range(-0.4f, 0.4f), w.random().range(-0.4f, 0.4f)};
    }

    auto& canvas = w.create("Canvas");
    canvas.add<engine::Canvas>();
    auto& title = w.create("title", &canvas);
    title.add<engine::UiRect>(Vec2{0, -820}, Vec2{1000, 120});
    auto& label = title.add<engine::Text>("修仙之路 · 引擎演示", 64.0f);
    label.set_color(engine::Color{0.96f, 0.87f, 0.6f, 1});
    auto& hint = w.create("hint", &canvas);
    hint.add<engine::UiRect>(Vec2{0, -730}, Vec2{1000, 60});
    hint.add<engine::Text>("按住下方屏幕拖动，或用方向键移动", 34.0f).set_color(engine::Color{0.8f, 0.85f, 0.9f, 1});

    auto& button = w.create("button", &canvas);
    button.add<engine::UiRect>(Vec2{0, 760}, Vec2{400, 120});
    button.add<engine::Image>("demo_button");
    button.add<engine::Text>("发个消息", 48.0f);
    button.add<engine::Button>().on_click([&toasts, &audio] {
        toasts.show("道友你好，灵气已送达！", engine::ToastLength::Short);
        audio.play_one_shot("blip");
    });
    for (int i = 0; i < o.changing_texts; ++i) {
        auto& t = w.create("number", &canvas);
        // Ten labels to a row: i = 23 is column 3, row 2, at x = -480 + 318 = -162 and y = -600 +
        // 120 = -480. The integer division i / 10 comes before the cast, which keeps a row level.
        t.add<engine::UiRect>(Vec2{-480.0f + static_cast<float>(i % 10) * 106.0f,
                                   -600.0f + static_cast<float>(i / 10) * 60.0f},
                              Vec2{100, 50});
        t.add<engine::Text>("0", 30.0f).set_color(engine::Color{1, 0.9f, 0.3f, 1});
        t.add<Ticker>();
    }
}

}  // namespace

int run_desktop_demo(const DesktopDemoOptions& o) {
    engine::SdlOptions so;
    so.title = "Vantorel · 演示";
    so.renderer = o.renderer;
    so.screenshot_path = o.screenshot;
    so.frames = o.frames;
    so.pace = o.pace;
    int status = 0;
    auto session = app::DesktopSession::open(so, content_dir(), "vantorel --headless", status);
    if (!session) return status;
    engine::Toasts& toasts = session->desktop().services().toasts;

    // Systems outlive the World: declared first.
    engine::PhysicsWorld physics;
    physics.set_layers_meet(kPlayerLayer, kDrifterLayer, true);
    engine::RenderRegistry registry;
    engine::UiSystem ui;
    engine::AudioSystem audio(session->audio());
    {
        // The block ends the World before the frame times are printed; the session stays open,
        // since its window recorded them.
        engine::World world(7);
        world.add_system(physics);
        world.add_system(registry);
        world.add_system(ui);
        world.add_system(audio);
        world.register_screen("Demo", [&](engine::World& w) { build(w, o, toasts, audio); });
        world.load_screen_now("Demo");
        status = session->run(world);
    }
    if (o.report_frame_times) session->print_frame_times("drifters " + std::to_string(o.drifters));
    return status;
}

}  // namespace demo
