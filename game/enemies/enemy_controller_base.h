// game/enemies: the enemies of a battle and what sits around them - melee chasers, the bat,
// the two shooters and their bullets, the boss, experience gems, contact damage, floating
// damage numbers, the camera and the arena walls, and the World templates they are made
// from (enemy_templates.h).
//
// Dependencies: engine scene/physics/render/ui/audio; game/core (run state, layers, context),
// game/content (the records of the templates), game/player (the player they hurt and feed).
// Limitations: enemies read the run state of GlobalToolBox, so a battle screen creates its
// GlobalToolBox before any enemy; an enemy template carries its contact shape (EnemyTrigger)
// on a child entity on layers::kEnemyContact, since one entity sits on one layer.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"

namespace engine {
class AudioSource;
class BoxShape;
class SpriteRenderer;
}  // namespace engine

namespace game {

// Shared behaviour of every ordinary enemy: scaled to the stage on creation, walks straight
// at the player each physics step, faces it, pulses while walking, takes weapon hits, flashes,
// dies with a short delay leaving a gem, and removes itself when left far behind.
// Template facts: tag "enemy", layer layers::kEnemy, a BoxShape, a SpriteRenderer, an
// AudioSource (death sound), a child with EnemyTrigger. The entity's name is its kind
// (Pig, Bat, MagicEye...), as the run events report it.
class EnemyControllerBase : public engine::Behaviour {
public:
    engine::TemplateRef expItem;        // gem dropped on death
    engine::EntityRef canvasTransform;  // parent of damage numbers ("MainCanvas")
    engine::TemplateRef hitText;        // damage-number template
    engine::Vec2 targetSize{0.9f, 0.9f};
    float Hp = 0.0f;     // the template's base value, rescaled once on creation
    float speed = 0.0f;  // world units per second, rescaled once on creation

    // A weapon hit of h points.
    void GetHurt(float h);
    void SetHp(float h) { Hp = h; }

protected:
    EnemyControllerBase() = default;
    EnemyControllerBase(const EnemyControllerBase&) = default;

    // The base creation step; subclasses that add to it call it first.
    void on_create() override;
    // The walking step, shared by every ordinary enemy: walk, Flip(), MoveEffect().
    void on_step() override;

    void Flip();
    void MoveEffect();
    engine::Routine DestoryOutOfRange();
    engine::Routine Flash();

    float destoryRange = 16.0f;
    bool isBiging = false;
    engine::SpriteRenderer* sr = nullptr;
    engine::AudioSource* audioSource = nullptr;

private:
    // A hide of the entity stops its routines, and so a death waiting in a shared routine.
    void on_hide() override;
    engine::Routine DelayDestory();
    void BeginDying();
    bool join_dying();
    void Die();
    friend class DyingEnemies;

    engine::BoxShape* boxCollider2D = nullptr;
    // A hit on an enemy already dying would pay a second kill and a second gem.
    bool dying_ = false;
    bool flashLimited_ = false;
    std::uint32_t hides_ = 0;  // times the entity was hidden
};

}  // namespace game
