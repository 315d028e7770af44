// game/frontend: a brief ring around the player before the level-up cards show.
//
// Purpose: a level gained should be felt before it is read. LevelUpFlourish sits on the
// level-up offer's panel. When the panel opens for a level gained (not for the run's opening
// choice, nor again for the same level), it holds the cards back and clears the dimmed
// backdrop for kSeconds of real time while a gold ring swells and fades around the player,
// then lets the cards in.
// Dependencies: the player (its level); the layout sets the card, the backdrop and the ring.
// Limitations: it starts after the offer has paused the game and drawn its cards, so it
// changes neither when the game pauses nor what is offered; the backdrop still takes every
// press meanwhile.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"

namespace game {

class LevelUpFlourish : public engine::Cloneable<LevelUpFlourish> {
public:
    static constexpr float kSeconds = 0.3f;  // real time

    engine::EntityRef cards;  // the offer's card, held back meanwhile
    engine::EntityRef ring;   // a sprite on the player, shown meanwhile

    bool Running() const { return left > 0.0f; }

private:
    void on_show() override;
    void on_hide() override;
    void on_frame() override;

    void Finish();

    float left = 0.0f;
    int shownLevel = 0;
    engine::Color backdrop{};
};

}  // namespace game
