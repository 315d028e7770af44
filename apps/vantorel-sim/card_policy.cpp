#include "card_policy.h"

namespace sim {

int greedy_card(const game::LevelUpController& /*offer*/, const std::vector<int>& pressable) {
    return pressable.front();
}

}  // namespace sim
