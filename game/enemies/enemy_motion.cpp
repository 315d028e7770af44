#include "game/enemies/enemy_motion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/entity_pool.h"
#include "game/enemies/hp_text_controler.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

Vec2 move_towards(Vec2 from, Vec2 to, float max_step) {
    const Vec2 d = to - from;
    const float len = d.length();
    if (len <= max_step || len == 0.0f) return to;
    return from + d / len * max_step;
}

void walk_toward(engine::Entity& e, Vec2 player, float speed, float dt) {
    e.set_position(Vec3{move_towards(e.position().xy(), player, speed * dt), 0.0f});
}

void face_player(engine::Entity& e, Vec2 player) {
    e.set_rotation(0.0f, !(e.position().x > player.x));
}

bool pulse_step(engine::Entity& e, Vec2 smallest, Vec2 full, float d, bool growing) {
    const Vec3 s = e.local_scale();
    auto step_to = [&](Vec2 goal) {
        const Vec2 n = move_towards(Vec2{s.x, s.y}, goal, d);
        e.set_local_scale(Vec3{n.x, n.y, s.z});
    };
    if (!growing) {
        if (s.x != smallest.x) {
            step_to(smallest);
            return false;
        }
        growing = true;
    }
    if (s.x != full.x) {
        step_to(full);
        return true;
    }
    return false;
}

void set_be_attack(engine::SpriteRenderer* sr, int on) {
    if (!sr) return;
    sr->set_material_int("_BeAttack", on);
    sr->set_white(on == 1);
}

void show_damage_number(engine::World& world, engine::TemplateRef hit_text,
                        engine::EntityRef canvas, Vec3 world_position, float h) {
    if (!hit_text || !canvas) return;
    Vec2 screen = world_position.xy();
    if (const engine::Camera* cam = engine::Camera::main(world)) {
        screen = cam->world_to_screen(world_position);
        // Screen pixels to the reference canvas (the same space when the backend renders at
        // the reference size, as the desktop does).
        const Vec2 px = world.screen_size();
        if (px.x > 0.0f && px.y > 0.0f) {
            screen = Vec2{screen.x * engine::Canvas::kReferenceSize.x / px.x,
                          screen.y * engine::Canvas::kReferenceSize.y / px.y};
        }
    }
    // The 0.1 lift is upward on screen, which is -y on the canvas.
    screen.y -= 0.1f;
    engine::Entity& parent = *canvas.get();
    engine::Entity* reused = EntityPool::on(parent).take(hit_text);
    engine::Entity& number = reused ? *reused : world.instantiate(hit_text, &parent);
    if (auto* rect = number.get<engine::UiRect>()) rect->set_canvas_centre(screen);
    if (auto* text = number.get<engine::Text>()) {
        // Clamped so that a freak value cannot overflow the conversion.
        const double shown =
            std::isfinite(h) ? std::clamp<double>(std::trunc(h), -1e15, 1e15) : 0.0;
        text->set_text(std::to_string(static_cast<long long>(shown)));
    }
    if (auto* controller = number.get<HPTextControler>()) controller->set_pooled_from(hit_text);
    // Shown last, so that its life starts with its new place and text.
    if (reused) number.set_active(true);
}

}  // namespace game
