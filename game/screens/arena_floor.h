// game/screens: the floor marks of a battle arena. A small grid of marks around the camera
// that jumps by whole grid steps as the camera moves, so the floor looks endless and fixed in
// place while only a screenful of marks exists.
#pragma once

#include "engine/scene/behaviour.h"

namespace game {

class ArenaFloor : public engine::Cloneable<ArenaFloor> {
public:
    float spacing = 3.0f;  // world units between marks; the children sit on this grid

private:
    void on_frame() override;
};

}  // namespace game
