/*
 * Checks SkillAndBuffUp, which applies a picked card given its number and a level counted from
 * zero. Numbers 100 to 111 copy a value from the player's buff inventory into static run state,
 * 200 heals at once, and low numbers such as 11 are weapons that start a launch routine. Weapon
 * and buff picks record their level in mySkills. CardTest fills the buff inventory before each
 * test body; the weapon test adds its own weapon entries and launch rule.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"
#include "game/enemies/bare_battle_fixture.h"
#include "game/player/player_controller.h"
#include "game/weapons/launch_frame.h"

namespace {

using game::GlobalToolBox;
using game::PlayerController;

// The twelve run-state values a buff may write, in buff order 100..111.
std::array<float, 12> buff_values() {
    using G = GlobalToolBox;
    // A copy by value, so a snapshot taken before a pick can be compared with one taken after it.
    // The two int counts are widened to float to share the array.
    return {G::hitBuff,
            G::speedOfSwordBuff,
            static_cast<float>(G::numOfSwordBuff),
            static_cast<float>(G::numCTBuff),
            G::CDBuff,
            G::HoldTimeBuff,
            G::rangeBuff,
            G::expRangeBuff,
            G::speedOfPlayer,
            G::expSpeed,
            G::hpUpSpeedBuff,
            G::hpMaxBuff};
}

class CardTest : public test::BareBattleTest {
protected:
    CardTest() {
        player = &make_player();
        // Buff 100 + k lands at index k, which the hit point test relies on when it replaces entry
        // 11 for buff 111.
        for (int k = 0; k < 12; ++k) {
            game::SwordDate b;
            b.No = 100 + k;
            // One value per level. 1.9 tells truncation from rounding, and the drop to 0.7 shows
            // that a later level replaces the value instead of adding to it or keeping the larger.
            b.buff = {1.9f, 2.5f, 0.7f};
            player->buffInventory.SwrodIntroduction.push_back(b);
        }
    }

    PlayerController* player = nullptr;
};

class BuffCardTest : public CardTest, public ::testing::WithParamInterface<int> {};

// Each buff writes its own field and no other; a later level replaces the value.
TEST_P(BuffCardTest, WritesOnlyItsOwnRunStateValue) {
    const int k = GetParam();
    const bool whole = k == 2 || k == 3;  // projectile and pierce counts are ints
    const std::array<float, 12> before = buff_values();
    const float values[] = {1.9f, 2.5f, 0.7f};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        player->SkillAndBuffUp(100 + k, level);
        EXPECT_EQ(player->mySkills.level_of(100 + k), level);
        const std::array<float, 12> after = buff_values();
        const float v = values[level];
        for (int j = 0; j < 12; ++j) {
            if (j == k) {
                // The int counts lose their fraction: 1.9, 2.5 and 0.7 are stored as 1, 2 and 0.
                EXPECT_FLOAT_EQ(after[std::size_t(j)], whole ? float(int(v)) : v);
            } else {
                EXPECT_EQ(after[std::size_t(j)], before[std::size_t(j)]) << "buff " << 100 + j;
            }
        }
    }
}

// Range leaves out its end, so k runs from 0 to 11 and the tests are named 100 to 111.
INSTANTIATE_TEST_SUITE_P(AllBuffs, BuffCardTest, ::testing::Range(0, 12),
                         [](const auto& p) { return std::to_string(100 + p.param); });

TEST_F(CardTest, MaximumHitPointsGrowHpByTheRiseOnly) {
    player->buffInventory.SwrodIntroduction[11].buff = {1.2f, 1.4f, 1.6f};
    player->HpMaxOriginal = 240.0f;
    player->HpMax = 240.0f;
    player->Hp = 100.0f;
    player->SkillAndBuffUp(111, 0);
    EXPECT_FLOAT_EQ(player->HpMax, 288.0f);
    EXPECT_FLOAT_EQ(player->Hp, 148.0f);
    player->SkillAndBuffUp(111, 1);
    EXPECT_FLOAT_EQ(player->HpMax, 336.0f);
    EXPECT_FLOAT_EQ(player->Hp, 196.0f);
}

TEST_F(CardTest, HealCardRestoresHalfTheMaximumCappedAtIt) {
    engine::Image& bar = world.create("HP_UI").add<engine::Image>();
    player->HP_UI = &bar;
    struct Case {
        float hp, expected;
    };
    // Half the maximum is 120, so 200 is capped at 240 and 50 reaches 170. The row with 50 has to
    // come last, because the check of card 201 expects 170 to be left.
    for (Case c : {Case{200.0f, 240.0f}, Case{50.0f, 170.0f}}) {
        SCOPED_TRACE(c.hp);
        player->Hp = c.hp;
        player->SkillAndBuffUp(200, 0);
        EXPECT_FLOAT_EQ(player->Hp, c.expected);
        EXPECT_FLOAT_EQ(bar.fill_amount(), c.expected / 240.0f);
    }
    player->SkillAndBuffUp(201, 0);  // no other extra does anything
    EXPECT_FLOAT_EQ(player->Hp, 170.0f);
    EXPECT_FALSE(player->mySkills.contains(200));
}

TEST_F(CardTest, UnknownBuffNumbersRecordTheirLevelOnly) {
    const std::array<float, 12> before = buff_values();
    player->SkillAndBuffUp(150, 1);
    EXPECT_EQ(player->mySkills.level_of(150), 1);
    EXPECT_EQ(buff_values(), before);
}

// A weapon starts its launch routine on the first pick only; later picks raise the level.
TEST_F(CardTest, WeaponStartsOnceAndLaterPicksOnlyRaiseTheLevel) {
    // Entries are added in number order, so weapon n stands at index n.
    for (int n = 0; n < 12; ++n) {
        game::SwordDate w;
        w.No = n;
        w.num = {1, 1, 1, 1, 1};
        w.cooldown = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        player->SwordIntro.SwrodIntroduction.push_back(w);
    }
    std::vector<int> levels;  // level of each launch of weapon 11
    game::WeaponLaunch launch;
    // The rule keeps a reference to the local levels, so no launch may run after the test body
    // ends.
    launch.fire = [&levels](game::LaunchCycle& c) -> std::optional<float> {
        levels.push_back(c.level);
        return 0.0f;
    };
    game::plug_weapon(*player, 11, launch);

    player->SkillAndBuffUp(11, 0);
    EXPECT_EQ(levels, std::vector<int>{0});  // the first volley leaves at once
    player->SkillAndBuffUp(11, 1);
    EXPECT_EQ(player->mySkills.level_of(11), 1);
    // Just past one cooldown, the running routine fires again and reads the level held now, 1. A
    // second routine started by the second pick would have added a further entry.
    run_seconds(1.01f);
    EXPECT_EQ(levels, (std::vector<int>{0, 1})) << "a second routine was started";

    player->SkillAndBuffUp(3, 0);  // no launch rule yet: the level is recorded, nothing fires
    EXPECT_EQ(player->mySkills.level_of(3), 0);
    run_seconds(1.0f);
    // Launches of weapon 11 at about 0, 1 and 2 s make three; weapon 3 has added none.
    EXPECT_EQ(levels.size(), 3u);
}

}  // namespace
