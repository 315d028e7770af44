#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"
#include "game/core/global_tool_box.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_fixture.h"

namespace {

class RecordsInBattleTest : public test::BattleTest {};

// The screen hands the shipped records to both readers: the player's appliers and launch
// routines, and the offer that draws cards from them.
TEST_F(RecordsInBattleTest, ThePlayerAndTheOfferGetTheShippedRecords) {
    open();
    std::string error;
    auto shipped = game::load_weapon_content(game::default_content_dir(), error);
    ASSERT_TRUE(shipped) << error;

    const game::PlayerController& p = player();
    ASSERT_EQ(p.SwordIntro.SwrodIntroduction.size(), 12u);
    ASSERT_EQ(p.buffInventory.SwrodIntroduction.size(), 12u);
    ASSERT_EQ(game::GlobalToolBox::talentInventory.talentDatas.size(), 12u);
    EXPECT_EQ(p.SwordIntro.at(7)->swordName, shipped->SwordIntro.at(7)->swordName);
    EXPECT_EQ(p.buffInventory.at(11)->buff, shipped->buffInventory.at(11)->buff);

    auto* offer = h->find("LevelUpPanel").get<game::LevelUpController>();
    ASSERT_NE(offer, nullptr);
    ASSERT_EQ(offer->SwordIntro.SwrodIntroduction.size(), 12u);
    ASSERT_EQ(offer->buffInventory.SwrodIntroduction.size(), 12u);
    EXPECT_EQ(offer->buffInventory.at(3)->No_DaPei, shipped->buffInventory.at(3)->No_DaPei);
    EXPECT_EQ(offer->bloodData.No, 200);
    EXPECT_EQ(offer->bloodData.swordName, shipped->bloodData.swordName);
}

// The equipped talents are the process's one list, read live: a talent equipped while the
// battle runs (as the talent panels do) shows in the weapon's next volley.
TEST_F(RecordsInBattleTest, ATalentEquippedMidRunReachesTheNextVolley) {
    open();
    quiet_waves();  // no kills, so no level-up offer pauses the run
    const engine::TemplateRef fan = player().sword_0;
    world().prototype(fan).set_tag("fan");
    player().SkillAndBuffUp(0, 0);  // started here, or already by the opening card

    // Swords seen for the first time in a step are that step's volley.
    std::set<std::uint64_t> seen;
    std::vector<std::size_t> volleys;
    auto watch = [&](double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.02) {
            std::size_t fresh = 0;
            for (engine::Entity* e : world().find_all_with_tag("fan"))
                fresh += seen.insert(e->id()).second ? 1 : 0;
            if (fresh > 0) volleys.push_back(fresh);
            world().frame(engine::RealSeconds{0.02f});
        }
    };
    watch(2.0);
    ASSERT_FALSE(volleys.empty());
    const std::size_t before = volleys.back();
    game::GlobalToolBox::talentInventory.talentDatas[0].numBonus = 3;  // +1 at level 0
    volleys.clear();
    watch(2.0);
    ASSERT_FALSE(volleys.empty());
    EXPECT_EQ(volleys.front(), before + 1);
}

}  // namespace
