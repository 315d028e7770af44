/*
 * Deals an enemy's contact damage to the player, scaled to the stage once on creation.
 */
#include "game/enemies/enemy_trigger.h"

#include "engine/scene/entity.h"
#include "engine/scene/overlap.h"
#include "engine/scene/world.h"
#include "game/enemies/bullet_controller.h"
#include "game/player/player_controller.h"

namespace game {

void EnemyTrigger::on_create() {
    hit = stage_hit(hit);
}

void EnemyTrigger::on_overlap(const engine::Overlap& o) {
    // The shape kind matters too: touching another shape of the player does nothing.
    if (o.other.tag() != "Player" || o.other_kind != engine::ShapeKind::Box) return;
    if (auto* player = o.other.get<PlayerController>()) player->GetHurt(hit);
}

}  // namespace game
