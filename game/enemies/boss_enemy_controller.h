// game/enemies: the boss of the boss stage. It walks, faces, pulses and flashes like an
// ordinary enemy but cannot die: every hit only adds to ReduceHp, the run's damage total,
// which the game-over panel reads as the player's score.
// Template facts: tag "EnemyBoss", layer layers::kEnemy, a SpriteRenderer, an AudioSource and a
// child with EnemyTrigger for contact damage.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/world.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
}  // namespace engine

namespace game {

class BossEnemyController : public engine::Cloneable<BossEnemyController> {
public:
    engine::EntityRef canvasTransform;  // parent of damage numbers ("MainCanvas")
    engine::TemplateRef hitText;        // damage-number template
    engine::Vec2 targetSize{1.8f, 1.8f};
    float ReduceHp = 0.0f;  // total damage taken this run
    float speed = 1.5f;

    void GetHurt(float h);

protected:
    void Flip();
    void MoveEffect();

    bool isBiging = false;
    engine::SpriteRenderer* sr = nullptr;
    bool flashLimited_ = false;
    engine::AudioSource* audioSource = nullptr;

private:
    // Fixed values whatever the template says; no stage scaling, never removed for range.
    void on_create() override;
    void on_step() override;
    engine::Routine Flash();
};

}  // namespace game
