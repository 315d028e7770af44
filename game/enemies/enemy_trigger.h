// game/enemies: an enemy's contact damage. Sits on a child of the enemy (or boss) with the
// contact trigger shape, on layer layers::kEnemyContact; hurts the player each time the
// player's body box begins to touch it (every 0.5 s while touching, as the player's
// invulnerability switches that box off and on).
#pragma once

#include "engine/scene/behaviour.h"

namespace game {

class EnemyTrigger : public engine::Cloneable<EnemyTrigger> {
public:
    float hit = 35.0f;  // damage per contact, rescaled once on creation

private:
    void on_create() override;
    void on_overlap(const engine::Overlap& o) override;
};

}  // namespace game
