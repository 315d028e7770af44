#include "game/enemies/exp_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/enemy_motion.h"
#include "game/player/player_controller.h"

namespace game {

void ExpController::on_create() {
    audioSource = entity().get<engine::AudioSource>();
}

void ExpController::on_step() {
    const engine::Vec2 player = GlobalToolBox::playerPosition;
    if (inRange) {
        walk_toward(entity(), player, speed, world().delta());
        return;
    }
    inRange =
        engine::distance(entity().position().xy(), player) < distance * GlobalToolBox::expRangeBuff;
}

void ExpController::on_overlap(const engine::Overlap& o) {
    if (o.other.tag() != "Player" || o.other_kind != engine::ShapeKind::Box) return;
    auto* player = o.other.get<PlayerController>();
    if (!player) return;
    GameContext::of(world()).events().gem();
    player->GetExp();
    start(DelayDestory());
}

engine::Routine ExpController::DelayDestory() {
    entity().set_layer(layers::kOutOfPlay);
    if (auto* sr = entity().get<engine::SpriteRenderer>()) sr->set_visible(false);
    if (audioSource) audioSource->play();
    co_await engine::wait(0.2f);
    world().destroy(entity());
}

}  // namespace game
