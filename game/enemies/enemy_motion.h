// game/enemies: the walking, facing, pulsing, flashing and damage-number steps that the
// ordinary enemies and the boss share. Free functions over an entity, so the boss (which is
// not an EnemyControllerBase) uses the same maths.
#pragma once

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

// A floating damage number over `world_position`: a copy of `hit_text` under `canvas`,
// showing `h` truncated toward zero, or `h` added to the number `target` was given a moment
// ago (see DamageNumbers). Does nothing without a template or a canvas.
void show_damage_number(engine::World& world, engine::TemplateRef hit_text,
                        engine::EntityRef canvas, engine::Vec3 world_position, float h,
                        engine::EntityRef target = {});

}  // namespace game
