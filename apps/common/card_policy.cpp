/*
 * Ranks item numbers against what the run owns, then answers three questions about an open offer
 * from those ranks: which card to take, whether to re-roll and whether to pick two. Lower ranks
 * are better, and a negative one means no card. The functions keep no state, so the same offer
 * gives the same answer.
 */
#include "card_policy.h"

#include <algorithm>

#include "game/levelup/level_up_controller.h"

namespace sim {
namespace {

constexpr int kMaxWeapons = 5;
constexpr int kEvolvingLevel = 3;  // the level a weapon stands at when its card evolves it
constexpr int kLastWorthRank = 3;

bool is_weapon(int no) {
    return no >= 0 && no < 100;
}
bool is_buff(int no) {
    return no >= 100 && no < 200;
}

int owned_weapons(const game::LevelUpController& offer) {
    int n = 0;
    for (const auto& [no, level] : offer.mySkills) n += is_weapon(no) ? 1 : 0;
    return n;
}

// Either side of the pairing may carry it, so both are asked.
bool pairs_with_owned_weapon(const game::LevelUpController& offer, int buff) {
    // Buff numbers start at 100 and the inventory at 0: buff 107 is looked up at 7. The caller has
    // checked the range.
    if (const game::SwordDate* b = offer.buffInventory.at(buff - 100)) {
        if (is_weapon(b->No_DaPei) && offer.mySkills.contains(b->No_DaPei)) return true;
    }
    for (const auto& [no, level] : offer.mySkills) {
        if (!is_weapon(no)) continue;
        const game::SwordDate* w = offer.SwordIntro.at(no);
        if (w && w->No_DaPei == buff) return true;
    }
    return false;
}

}  // namespace

// A weapon at level 3 ranks 0 and at level 1 ranks 1. One not owned ranks 3 beside four owned
// weapons, but 4 beside five.
int item_rank(const game::LevelUpController& offer, int no) {
    if (no < 0) return -1;
    if (no >= 200) return 5;
    const int level = offer.mySkills.level_of(no);
    if (is_weapon(no)) {
        if (level == kEvolvingLevel) return 0;
        if (level >= 0) return 1;
        return owned_weapons(offer) < kMaxWeapons ? 3 : 4;
    }
    if (is_buff(no) && pairs_with_owned_weapon(offer, no)) return 2;
    return 4;
}

bool worth_taking(const game::LevelUpController& offer, int no) {
    const int rank = item_rank(offer, no);
    return rank >= 0 && rank <= kLastWorthRank;
}

int greedy_card(const game::LevelUpController& offer, const std::vector<int>& pressable) {
    int best = pressable.front();
    int best_rank = 99;
    int best_level = 99;
    for (const int i : pressable) {
        int rank = item_rank(offer, offer.card_no(i));
        if (rank < 0) rank = 98;  // no card there: only if nothing else can be pressed
        const int level = offer.mySkills.level_of(offer.card_no(i));
        // Strictly better only, so on a full tie the card found first, the leftmost, stays. With
        // ranks 2, 1, 1 at levels 0, 2, 1 the third card wins.
        if (rank < best_rank || (rank == best_rank && level < best_level)) {
            best = i;
            best_rank = rank;
            best_level = level;
        }
    }
    return best;
}

bool want_reroll(const game::LevelUpController& offer, const std::vector<int>& pressable) {
    int best_shown = 99;
    for (const int i : pressable) {
        const int rank = item_rank(offer, offer.card_no(i));
        if (rank >= 0) best_shown = std::min(best_shown, rank);
    }
    // A pool card must beat the best one shown: with ranks 4 and 2 on show, a 1 in the pool asks
    // for a re-roll and another 2 does not. A 4 in the pool also beats a lone 5.
    for (const game::SwordDate& r : offer.levelUpList)
        if (item_rank(offer, r.No) < best_shown) return true;
    return false;
}

bool want_pick_two(const game::LevelUpController& offer, const std::vector<int>& pressable) {
    int worth = 0;
    for (const int i : pressable) worth += worth_taking(offer, offer.card_no(i)) ? 1 : 0;
    return worth >= 2;
}

}  // namespace sim
