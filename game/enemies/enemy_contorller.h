// game/enemies: the standard melee chaser (Pig, Spider, Snake, Bug, Wolf, TiTan).
#pragma once

#include "game/enemies/enemy_controller_base.h"

namespace game {

// Everything it does is the shared enemy behaviour: scaled on creation, walks at the player,
// hurts only through the EnemyTrigger of its template.
class EnemyContorller : public engine::Cloneable<EnemyContorller, EnemyControllerBase> {};

}  // namespace game
