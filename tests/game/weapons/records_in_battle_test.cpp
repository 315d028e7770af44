#include <gtest/gtest.h>

#include <string>

#include "game/content/battle_content.h"
#include "game/content/weapon_content.h"
#include "game/levelup/level_up_controller.h"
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

}  // namespace
