// The greedy card rule on offers laid out by hand: which card it takes for what the run owns,
// and when the offer's re-roll and pick-two are worth pressing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "card_policy.h"
#include "engine/headless/headless_services.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/levelup/level_up_controller.h"

namespace {

struct Offer {
    const char* name;
    std::vector<int> cards;                  // item numbers on show, left to right
    std::vector<std::pair<int, int>> owned;  // item number, level, in the order taken
    std::vector<int> pressable;
    int expected;
};

template <class Case>
class OfferFixture : public ::testing::TestWithParam<Case> {
protected:
    OfferFixture() {
        world.add_system(context);
        engine::Entity& e = world.create("LevelUpPanel");
        offer = &e.add<game::LevelUpController>();
        // Weapon k pairs with buff 100 + k, and buff 100 + k with weapon k, except that weapon
        // 3 names buff 109, whose own record names no weapon.
        for (int k = 0; k < 12; ++k) {
            game::SwordDate w;
            w.No = k;
            w.No_DaPei = k == 3 ? 109 : 100 + k;
            offer->SwordIntro.SwrodIntroduction.push_back(w);
            game::SwordDate b;
            b.No = 100 + k;
            b.No_DaPei = k == 9 ? 99 : k;
            offer->buffInventory.SwrodIntroduction.push_back(b);
        }
        offer->bloodData.No = 200;
    }

    // The cards on show are the first of the pool; `rest` are the pool's other cards.
    void lay_out(const Case& o, const std::vector<int>& rest = {}) {
        offer->levelUpList.clear();
        offer->skill.clear();
        for (std::size_t i = 0; i < o.cards.size() + rest.size(); ++i) {
            game::SwordDate r;
            r.No = i < o.cards.size() ? o.cards[i] : rest[i - o.cards.size()];
            offer->levelUpList.push_back(r);
            if (i < o.cards.size()) offer->skill.push_back(static_cast<int>(i));
        }
        for (const auto& [no, level] : o.owned) offer->mySkills.set(no, level);
    }

    engine::HeadlessServices services;
    game::GameContext context{services.services()};
    engine::World world{7};
    game::LevelUpController* offer = nullptr;
};

class GreedyCardTest : public OfferFixture<Offer> {};

TEST_P(GreedyCardTest, TakesTheBestRankThenLowestLevelThenLeftmost) {
    const Offer& o = GetParam();
    lay_out(o);
    EXPECT_EQ(sim::greedy_card(*offer, o.pressable), o.expected);
}

const std::vector<int> kAll{0, 1, 2};
const std::vector<std::pair<int, int>> kFiveWeapons{{0, 1}, {1, 1}, {2, 1}, {4, 1}, {5, 1}};

INSTANTIATE_TEST_SUITE_P(
    Offers, GreedyCardTest,
    ::testing::Values(
        Offer{"evolution_beats_levelling", {1, 200, 0}, {{0, 3}, {1, 1}}, kAll, 2},
        Offer{"levelling_beats_paired_buff", {102, 2, 7}, {{2, 0}}, kAll, 1},
        Offer{"paired_buff_beats_new_weapon", {7, 102, 200}, {{2, 0}}, kAll, 1},
        Offer{"pairing_named_by_the_weapon_only", {7, 109, 200}, {{3, 0}}, kAll, 1},
        Offer{"new_weapon_beats_unpaired_buff", {105, 7, 200}, {{2, 0}}, kAll, 1},
        Offer{"owned_unpaired_buff_is_not_paired", {7, 105, 200}, {{2, 0}, {105, 0}}, kAll, 0},
        Offer{"sixth_weapon_is_only_anything", {110, 7, 200}, kFiveWeapons, kAll, 0},
        Offer{"anything_beats_filler", {200, 200, 106}, {{0, 0}}, kAll, 2},
        Offer{"only_filler_leftmost", {200, 200, 200}, {{0, 0}}, kAll, 0},
        Offer{"tie_lowest_level_first", {0, 1, 200}, {{0, 2}, {1, 0}}, kAll, 1},
        Offer{"tie_leftmost", {1, 0, 200}, {{0, 1}, {1, 1}}, kAll, 0},
        Offer{"new_weapons_tie_leftmost", {9, 7, 8}, {}, kAll, 0},
        Offer{"only_pressable_cards", {0, 1, 200}, {{0, 3}, {1, 0}}, {1, 2}, 1}),
    [](const ::testing::TestParamInfo<Offer>& p) { return std::string(p.param.name); });

struct Extras {
    const char* name;
    std::vector<int> cards;
    std::vector<int> rest;  // the pool's cards not on show
    std::vector<std::pair<int, int>> owned;
    std::vector<int> pressable;
    bool reroll;
    bool pick_two;
};

class ExtrasTest : public OfferFixture<Extras> {};

TEST_P(ExtrasTest, ReRollHuntsABetterCardAndPickTwoWantsTwoWorthTaking) {
    const Extras& o = GetParam();
    lay_out(o, o.rest);
    EXPECT_EQ(sim::want_reroll(*offer, o.pressable), o.reroll);
    EXPECT_EQ(sim::want_pick_two(*offer, o.pressable), o.pick_two);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, ExtrasTest,
    ::testing::Values(
        // Two new weapons are worth taking, but the owned one's level waits in the pool.
        Extras{"owned_weapon_in_pool", {7, 8, 105}, {0}, {{0, 1}}, kAll, true, true},
        Extras{"best_already_shown", {0, 7, 105}, {8, 106}, {{0, 1}}, kAll, false, true},
        Extras{"evolution_beats_a_level", {1, 7, 200}, {0}, {{0, 3}, {1, 0}}, kAll, true, true},
        // A buff nobody pairs (rank 4) still beats the filler.
        Extras{"fillers_and_a_buff_left", {200, 200, 200}, {110}, kFiveWeapons, kAll, true, false},
        Extras{"nothing_better_anywhere", {200, 200, 200}, {}, {{0, 4}}, kAll, false, false},
        Extras{"one_worth_taking", {0, 110, 200}, {}, kFiveWeapons, kAll, false, false},
        Extras{"only_pressable_count", {0, 1, 110}, {}, kFiveWeapons, {2}, true, false}),
    [](const ::testing::TestParamInfo<Extras>& p) { return std::string(p.param.name); });

}  // namespace
