// apps/common: the card rule of --pick greedy, as a player who builds toward evolved
// weapons would take cards. Best first:
//   0 a card that evolves a weapon (an owned weapon at level 3: the offer titles it "圣·"),
//   1 a card that levels an owned weapon,
//   2 a buff paired with an owned weapon (No_DaPei),
//   3 a new weapon while fewer than five are owned,
//   4 any other card,
//   5 the filler (No 200 and up).
// Ties go to the card whose item is at the lowest level now (not owned counts as below level
// 0), then to the leftmost.
// The offer's extras (re-roll, pick-two) are judged by the same ranks: ranks 0-3 are cards a
// player builds toward ("worth taking"); 4 and 5 are what is left when nothing better shows.
// Dependencies: the level-up offer (game/levelup). It only reads the offer: the cards on show,
// the pool, the records and what the run owns.
#pragma once

#include <vector>

namespace game {
class LevelUpController;
}

namespace sim {

// Index (0-2) of the card to take from an open offer, one of `pressable` (never empty).
int greedy_card(const game::LevelUpController& offer, const std::vector<int>& pressable);

// The rank above (0 best, 5 the filler) of item `no` for what the run owns now; -1 for no card.
int item_rank(const game::LevelUpController& offer, int no);
bool worth_taking(const game::LevelUpController& offer, int no);

// Re-roll when the pool holds a card that ranks above every pressable card on show: a
// player hunting for the pieces of the build.
bool want_reroll(const game::LevelUpController& offer, const std::vector<int>& pressable);
// Pick two when at least two pressable cards are worth taking.
bool want_pick_two(const game::LevelUpController& offer, const std::vector<int>& pressable);

}  // namespace sim
