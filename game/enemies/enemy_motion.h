// game/enemies: the walking, facing, pulsing, flashing and damage-number steps that the
// ordinary enemies and the boss share. Free functions over an entity, so the boss (which is
// not an EnemyControllerBase) uses the same maths.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/entity_ref.h"
#include "engine/scene/world.h"

namespace engine {
class Entity;
class SpriteRenderer;
}  // namespace engine

namespace game {

// `from` moved toward `to` by at most `max_step`; exactly `to` once within reach.
engine::Vec2 move_towards(engine::Vec2 from, engine::Vec2 to, float max_step);

// One walking step: toward the player by speed x dt, position set directly with z = 0.
void walk_toward(engine::Entity& e, engine::Vec2 player, float speed, float dt);

// The art faces -x: unmirrored right of the player, mirrored when level with it or left.
void face_player(engine::Entity& e, engine::Vec2 player);

// One step of the walking pulse between `smallest` and `full` scale (x and y together),
// d scale units per step. Returns the new phase (true while growing back).
bool pulse_step(engine::Entity& e, engine::Vec2 smallest, engine::Vec2 full, float d, bool growing);

// The hit flash: the "_BeAttack" material parameter and the white silhouette it stands for.
void set_be_attack(engine::SpriteRenderer* sr, int on);

// The flash limiter ("IsFlashLimit"): a flash may start only where none has started within
// kReach world units for kGap game seconds. Three starts at most fit in any second, and two
// enemies near enough to light one 64 px square of the screen (an enemy is under a unit
// across, 192 px to the unit) never flash in the same gap, however many crowd there.
class FlashGate {
public:
    static constexpr double kGap = 0.34;
    static constexpr float kReach = 2.0f;

    // True, noting the start, when a flash may start at `at` at game time `now`.
    bool admit(engine::Vec2 at, double now);

private:
    struct Start {
        engine::Vec2 at;
        double time;
    };
    std::vector<Start> recent_;
};

// Whether a hit flash may start at `at` now: always without the limiter, else as the one gate
// of the process says (a new run's clock starting again from zero forgets older starts).
bool may_flash(const engine::World& world, engine::Vec2 at, bool limited);
// Whether the player asked for the limiter, read by each enemy as it is made.
bool flash_limited(const engine::World& world);

// The colour-blind-safe palette ("IsColourSafe"): every enemy, enemy bullet and gem sprite
// has a twin in content/sprites.json named with kSafePalette appended, its colours told apart
// by lightness as much as by hue. Gives `sr` the twin or the plain sprite, as saved now.
inline constexpr std::string_view kSafePalette = "~safe";
void apply_palette(const engine::World& world, engine::SpriteRenderer* sr);

// Where a damage number meant for `at` starts so that it never covers the player's glyph,
// `keep_out` canvas pixels around `player` (canvas space, +y down): one beside or above the
// player is pushed straight out; one below it goes out sideways instead, since numbers rise.
engine::Vec2 clear_of_player(engine::Vec2 at, engine::Vec2 player, float keep_out);

// A floating damage number over `world_position`: a copy of `hit_text` under `canvas`,
// showing `h` truncated toward zero, or `h` added to the number `target` was given a moment
// ago (see DamageNumbers), clear of the player's glyph. Does nothing without a template or a
// canvas.
void show_damage_number(engine::World& world, engine::TemplateRef hit_text,
                        engine::EntityRef canvas, engine::Vec3 world_position, float h,
                        engine::EntityRef target = {});

}  // namespace game
