#include "card_policy.h"

#include "game/levelup/level_up_controller.h"

namespace sim {
namespace {

constexpr int kMaxWeapons = 5;
constexpr int kEvolvingLevel = 3;  // the level a weapon stands at when its card evolves it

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

// The rank listed in card_policy.h (0 best) of card i on show, or -1 when there is none.
int card_rank(const game::LevelUpController& offer, int i) {
    const int no = offer.card_no(i);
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

}  // namespace

int greedy_card(const game::LevelUpController& offer, const std::vector<int>& pressable) {
    int best = pressable.front();
    int best_rank = 99;
    int best_level = 99;
    for (const int i : pressable) {
        int rank = card_rank(offer, i);
        if (rank < 0) rank = 98;  // no card there: only if nothing else can be pressed
        const int level = offer.mySkills.level_of(offer.card_no(i));
        if (rank < best_rank || (rank == best_rank && level < best_level)) {
            best = i;
            best_rank = rank;
            best_level = level;
        }
    }
    return best;
}

}  // namespace sim
