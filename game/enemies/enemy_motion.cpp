#include "game/enemies/enemy_motion.h"

#include <string>
#include <utility>

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/enemies/damage_numbers.h"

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

bool FlashGate::admit(Vec2 at, double now) {
    std::erase_if(recent_, [now](const Start& s) { return s.time > now || now - s.time >= kGap; });
    for (const Start& s : recent_) {
        if (distance(s.at, at) < kReach) return false;
    }
    recent_.push_back({at, now});
    return true;
}

bool may_flash(const engine::World& world, Vec2 at, bool limited) {
    static FlashGate gate;
    return !limited || gate.admit(at, world.game_time());
}

bool flash_limited(const engine::World& world) {
    auto* context = world.system<GameContext>();
    return context && context->preferences().get_int(keys::kIsFlashLimit) == 1;
}

void apply_palette(const engine::World& world, engine::SpriteRenderer* sr) {
    if (!sr) return;
    // Every enemy made passes here: decide on views, and build a name only to change it.
    const std::string_view now = sr->sprite();
    const bool is_safe = now.ends_with(kSafePalette);
    auto* context = world.system<GameContext>();
    const bool safe = context && context->preferences().get_int(keys::kIsColourSafe) == 1;
    if (safe == is_safe) return;
    const std::string_view base = is_safe ? now.substr(0, now.size() - kSafePalette.size()) : now;
    static std::string name;  // keeps its room between enemies
    name.assign(base);
    if (safe) name += kSafePalette;
    sr->set_sprite(name);
}

Vec2 clear_of_player(Vec2 at, Vec2 player, float keep_out) {
    const Vec2 d = at - player;
    if (d.length() >= keep_out) return at;
    if (d.y > 0.0f) return Vec2{player.x + (d.x < 0.0f ? -keep_out : keep_out), at.y};
    if (d.length() == 0.0f) return Vec2{player.x, player.y - keep_out};
    return player + d / d.length() * keep_out;
}

namespace {

// The player's glyph disc in world units (its sprite's inner circle), and what a number
// needs beside it: half the height of the 44-pixel font and a little air.
constexpr float kGlyphRadius = 46.0f / 180.0f;
constexpr float kNumberClearance = 36.0f;

// World to reference-canvas pixels (the same space when the backend renders at the reference
// size, as the desktop does).
Vec2 to_canvas(const engine::World& world, const engine::Camera& cam, Vec2 p) {
    Vec2 screen = cam.world_to_screen(Vec3{p, 0.0f});
    const Vec2 px = world.screen_size();
    if (px.x > 0.0f && px.y > 0.0f) {
        screen = Vec2{screen.x * engine::Canvas::kReferenceSize.x / px.x,
                      screen.y * engine::Canvas::kReferenceSize.y / px.y};
    }
    return screen;
}

}  // namespace

void show_damage_number(engine::World& world, engine::TemplateRef hit_text,
                        engine::EntityRef canvas, Vec3 world_position, float h,
                        engine::EntityRef target) {
    if (!hit_text || !canvas) return;
    Vec2 screen = world_position.xy();
    if (const engine::Camera* cam = engine::Camera::main(world)) {
        screen = to_canvas(world, *cam, world_position.xy());
        // Enemies pressing on the player would put their numbers over its glyph.
        if (GlobalToolBox::globalToolBox) {
            const Vec2 player = GlobalToolBox::playerPosition;
            const Vec2 centre = to_canvas(world, *cam, player);
            const Vec2 edge = to_canvas(world, *cam, player + Vec2{kGlyphRadius, 0.0f});
            screen = clear_of_player(screen, centre, (edge - centre).length() + kNumberClearance);
        }
    }
    // The 0.1 lift is upward on screen, which is -y on the canvas.
    screen.y -= 0.1f;
    DamageNumbers::on(*canvas.get()).show(hit_text, target, screen, h);
}

}  // namespace game
