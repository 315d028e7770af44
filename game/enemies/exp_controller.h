// game/enemies: the experience gem a slain enemy drops. It lies still until the player comes
// within reach, then follows the player (for good) until it touches the player's body box.
// Template facts: layer layers::kGem, a trigger shape, a SpriteRenderer, an AudioSource.
#pragma once

#include "engine/scene/behaviour.h"

namespace engine {
class AudioSource;
}

namespace game {

class ExpController : public engine::Cloneable<ExpController> {
public:
    float speed = 5.0f;     // flying speed toward the player, world units per second
    float distance = 1.5f;  // attraction radius before the pickup-range multiplier

protected:
    engine::AudioSource* audioSource = nullptr;

private:
    void on_create() override;
    void on_step() override;
    void on_overlap(const engine::Overlap& o) override;
    // Out of play at once, so a gem is collected once; gone 0.2 s later, after its sound.
    engine::Routine DelayDestory();

    bool inRange = false;
};

}  // namespace game
