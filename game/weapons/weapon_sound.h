// game/weapons: the volley sound of a weapon. Each weapon holds one voice on a child of the
// player, restarted at every volley, so a weapon firing many projectiles is still one sound.
// Each weapon's clip name stands in its own header; weapons.h lists them by number.
#pragma once

#include <string_view>

namespace engine {
class Entity;
}

namespace game {

// Restarts weapon No's voice with `clip`: an audio source on a child of `player` made at the
// first call (the evolved rain gourds share theirs). False when the sound is refused (no
// AudioSystem, player inactive) or `clip` is empty.
bool play_volley_sound(engine::Entity& player, int No, std::string_view clip);

}  // namespace game
