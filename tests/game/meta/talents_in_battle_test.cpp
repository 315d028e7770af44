// A talent equipped on the endless stage's end panel, saved, and loaded by the next process,
// shows in the next night battle: the fan sword's volley has its extra sword and its damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"
#include "game/meta/talent_file.h"
#include "game/screens/battle_fixture.h"
#include "game/weapons/sword_contorller.h"

namespace {

class TalentsInBattleTest : public test::BattleTest {
protected:
    struct Volley {
        std::size_t swords = 0;
        float hit = 0.0f;
    };
    // The first fan-sword volley of a fresh night battle with weapon 0 at level 0.
    Volley first_fan_volley() {
        open();
        quiet_waves();
        world().prototype(player().sword_0).set_tag("fan");
        player().SkillAndBuffUp(0, 0);
        std::set<std::uint64_t> seen;
        for (int step = 0; step < 200; ++step) {
            Volley v;
            for (engine::Entity* e : world().find_all_with_tag("fan")) {
                if (!seen.insert(e->id()).second) continue;
                ++v.swords;
                v.hit = e->get<game::SwordContorller>()->hit_value();
            }
            if (v.swords > 0) return v;
            world().frame(engine::RealSeconds{0.02f});
        }
        ADD_FAILURE() << "no fan volley in four seconds";
        return {};
    }

    // What the end panel of an endless run saves after equipping a grade-2 fan-sword talent,
    // played on a harness of its own.
    std::string file_after_equipping() {
        test::GameHarness endless;
        test::EndlessPanelScreen screen;
        screen.register_in(endless.world(), test::shipped_weapons());
        endless.load(game::kEndlessScene);
        endless.frame();
        screen.game_over(endless.world(), 0);
        game::TalentData t;
        t.index = 0;
        t.TalentName = "青锋剑阵";
        t.level = 2;
        t.Introducion = {"攻击增加50%", "数量增加3(逐级增加)", "圣·维持时间增加10%"};
        t.damageBonus = 1.5f;
        t.numBonus = 3;
        t.holdTimeBonus = 1.1f;
        screen.talents->ShowBag({t});
        screen.talents->currentClickTalentNum = 0;
        screen.talents->EquipButtonDown();
        const auto& files = endless.services.files.contents();
        auto it = files.find(std::string(game::kTalentFileName));
        return it == files.end() ? std::string() : it->second;
    }
};

TEST_F(TalentsInBattleTest, ATalentSavedOnTheEndPanelReachesTheNextProcesssBattle) {
    const Volley plain = first_fan_volley();
    ASSERT_GT(plain.swords, 0u);

    const std::string file = file_after_equipping();
    ASSERT_FALSE(file.empty());
    // The next process: the authored talents, then the file.
    game::reset_process_statics();
    std::string error;
    auto content = game::load_weapon_content(game::default_content_dir(), error);
    ASSERT_TRUE(content) << error;
    game::GlobalToolBox::talentInventory.talentDatas = content->talentInventory.talentDatas;
    ASSERT_FALSE(h->services.files.write_text(game::kTalentFileName, file));
    ASSERT_EQ(game::load_talent_file(h->services.files, game::GlobalToolBox::talentInventory,
                                     h->services.log),
              12);

    const Volley talented = first_fan_volley();
    EXPECT_EQ(talented.swords, plain.swords + 1) << "numBonus 3 gives one more at level 0";
    EXPECT_FLOAT_EQ(talented.hit, plain.hit * 1.5f);
}

}  // namespace
