/*
 * Walks the boss at the player each step and turns hits into a running damage total, a damage
 * number and a brief flash. Creation looks up the sprite and canvas that later hits use. Hits
 * never feed back into movement.
 */
#include "game/enemies/boss_enemy_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "game/core/global_tool_box.h"
#include "game/enemies/enemy_motion.h"

namespace game {

void BossEnemyController::on_create() {
    sr = entity().get<engine::SpriteRenderer>();
    audioSource = entity().get<engine::AudioSource>();
    canvasTransform = world().find_with_tag("MainCanvas");
    flashLimited_ = flash_limited(world());
    apply_palette(world(), sr);
    ReduceHp = 0.0f;
    speed = 1.5f;
    targetSize = engine::Vec2{1.8f, 1.8f};
}

void BossEnemyController::on_step() {
    // Walking comes first, so facing is judged from this step's new position.
    walk_toward(entity(), GlobalToolBox::playerPosition, speed, world().step_delta().value);
    Flip();
    MoveEffect();
}

void BossEnemyController::Flip() {
    face_player(entity(), GlobalToolBox::playerPosition);
}

void BossEnemyController::MoveEffect() {
    // At speed 1.5 this passes 0.6 per game second; a faster boss also pulses faster.
    isBiging = pulse_step(entity(), targetSize, engine::Vec2{2.0f, 2.0f},
                          world().step_delta().value * 0.4f * speed, isBiging);
}

void BossEnemyController::GetHurt(float h) {
    ReduceHp += h;
    if (GlobalToolBox::isHitTextDisplay == 0) {
        show_damage_number(world(), hitText, canvasTransform, entity().position(), h, entity());
    }
    // The limiter is asked only when the flash setting is on; the damage above counts either way.
    if (GlobalToolBox::isSparklingWhite == 0 &&
        may_flash(world(), entity().position().xy(), flashLimited_)) {
        start(Flash());
    }
}

engine::Routine BossEnemyController::Flash() {
    set_be_attack(sr, 1);
    co_await engine::wait(engine::GameSeconds(0.2f));
    set_be_attack(sr, 0);
}

}  // namespace game
