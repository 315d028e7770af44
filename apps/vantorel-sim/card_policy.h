// apps/vantorel-sim: the card rule of --pick greedy.
#pragma once

#include <vector>

namespace game {
class LevelUpController;
}

namespace sim {

// Index (0-2) of the card to take from an open offer, one of `pressable` (never empty).
int greedy_card(const game::LevelUpController& offer, const std::vector<int>& pressable);

}  // namespace sim
