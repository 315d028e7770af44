// game/player: what the player asks of the level-up offer on the entity tagged "LevelUpPanel",
// which lives in a folder above the player and takes this role.
#pragma once

namespace game {

class LevelUpOffer {
public:
    // Draws three cards for the level just reached and pauses the game.
    virtual void LevelUp() = 0;
    // The every-20-levels top-up of the re-roll and pick-two uses.
    virtual void ReSetNum() = 0;

protected:
    ~LevelUpOffer() = default;
};

}  // namespace game
