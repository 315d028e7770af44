// The greedy card rule on offers laid out by hand: which card it takes for what the run owns.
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

class GreedyCardTest : public ::testing::TestWithParam<Offer> {
protected:
    GreedyCardTest() {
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

    void lay_out(const Offer& o) {
        offer->levelUpList.clear();
        offer->skill.clear();
        for (std::size_t i = 0; i < o.cards.size(); ++i) {
            game::SwordDate r;
            r.No = o.cards[i];
            offer->levelUpList.push_back(r);
            offer->skill.push_back(static_cast<int>(i));
        }
        for (const auto& [no, level] : o.owned) offer->mySkills.set(no, level);
    }

    engine::HeadlessServices services;
    game::GameContext context{services.services()};
    engine::World world{7};
    game::LevelUpController* offer = nullptr;
};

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

}  // namespace
