// game/screens: the back key (Esc, Android back) in a battle: opens the pause panel while the
// game runs and continues the game from it. Ignored while something else holds the game
// paused (the level-up offer, the game over).
#pragma once

#include "engine/scene/behaviour.h"

namespace game {

class BackKeyPause : public engine::Cloneable<BackKeyPause> {
private:
    void on_frame() override;
};

}  // namespace game
