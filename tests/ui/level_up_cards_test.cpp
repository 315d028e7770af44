// The level-up cards hold every card the content can offer, not only the ones a run happens to
// draw: each record's longest title, each level's text and its pairing line, measured in the
// card's own boxes with the renderer's layout, none running into the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_system.h"
#include "game/core/saved_keys.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/levelup/level_up_controller.h"
#include "game/screens/battle_screens.h"
#include "offscreen.h"
#include "ui_audit.h"

namespace {

// At each text size the player can pick: the cards' texts follow it, measured as drawn.
class LevelUpCardsAtTextSize : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { ui_audit::shared_offscreen().text().set_scale(1.0f); }
};

TEST_P(LevelUpCardsAtTextSize, EveryRecordsTextsFitTheirCard) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    test::GameHarness game;
    game.services.preferences.set_int(game::keys::kTextSize, GetParam());
    game::apply_saved_text_size(game.world());
    auto* ui = game.world().system<engine::UiSystem>();
    screen.text().set_scale(ui->text_scale());
    ui->set_text_measure(screen.measure());
    game.load(game::kFirstScene);
    game.frame();
    engine::Entity* holder = game.world().find_with_tag("LevelUpPanel");
    ASSERT_NE(holder, nullptr);
    auto* offer = holder->get<game::LevelUpController>();
    ASSERT_NE(offer, nullptr);

    struct Card {
        const game::SwordDate* record;
        std::string pairing;
    };
    std::vector<Card> cards;
    for (const auto& w : offer->SwordIntro.SwrodIntroduction) {
        const game::SwordDate* buff = offer->buffInventory.at(w.No_DaPei % 100);
        cards.push_back({&w, buff ? "进化需搭配" + buff->swordName : ""});
    }
    for (const auto& b : offer->buffInventory.SwrodIntroduction) {
        const game::SwordDate* weapon = offer->SwordIntro.at(b.No_DaPei);
        cards.push_back({&b, weapon ? "可使" + weapon->swordName + "进化" : ""});
    }
    cards.push_back({&offer->bloodData, ""});
    ASSERT_GT(cards.size(), 20u);

    std::set<std::string> faults;  // a long text stays on its card for two more rounds
    int texts = 0;
    for (const Card& c : cards) {
        for (const std::string& text : c.record->Introducion) {
            // Each of the three cards takes its turn, so every card's boxes are measured.
            const std::size_t i = static_cast<std::size_t>(texts++ % 3);
            offer->titles[i]->set_text("圣·" + c.record->swordName);
            offer->content[i]->set_text(text);
            offer->dpText[i]->set_text(c.pairing);
            ui->layout();
            for (const auto& f :
                 ui_audit::check_layout(game.world(), game::kFirstScene, screen.measure())) {
                if (f.path.find("levelUpPanel") != std::string::npos &&
                    (f.kind == "text overflows its box" ||
                     f.kind.rfind("text runs into", 0) == 0)) {
                    faults.insert(f.message());
                }
            }
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(texts, 3 * static_cast<int>(cards.size()));
}

INSTANTIATE_TEST_SUITE_P(TextSizes, LevelUpCardsAtTextSize, ::testing::ValuesIn(game::kTextSizes),
                         [](const ::testing::TestParamInfo<int>& size) {
                             return "Percent" + std::to_string(size.param);
                         });

}  // namespace

namespace {

// Every text a card can show writes its units one way: per cent as "%", seconds as "秒",
// half-width digits, full-width colons and commas (as the Chinese text around them).
TEST(LevelUpCards, EveryCardTextWritesItsUnitsOneWay) {
    test::GameHarness game;
    game.load(game::kFirstScene);
    game.frame();
    auto* offer = game.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    ASSERT_NE(offer, nullptr);
    std::vector<std::string> texts;
    auto add = [&texts](const game::SwordDate& r, const game::SwordDate* pairing,
                        const char* pairing_form) {
        texts.push_back(r.swordName);
        texts.push_back("圣·" + r.swordName);
        for (const std::string& t : r.Introducion) texts.push_back(t);
        if (pairing) texts.push_back(std::string(pairing_form) + pairing->swordName);
    };
    for (const auto& w : offer->SwordIntro.SwrodIntroduction) {
        add(w, offer->buffInventory.at(w.No_DaPei % 100), "进化需搭配");
    }
    for (const auto& b : offer->buffInventory.SwrodIntroduction) {
        add(b, offer->SwordIntro.at(b.No_DaPei), "可使");
    }
    add(offer->bloodData, nullptr, "");
    ASSERT_GT(texts.size(), 80u);

    struct Form {
        const char* written;
        const char* as;
    };
    const Form other_forms[] = {
        {"百分之", "%"}, {"％", "%"}, {"秒钟", "秒"}, {":", "："}, {",", "，"}, {"０", "0"},
        {"１", "1"},     {"２", "2"}, {"３", "3"},    {"４", "4"}, {"５", "5"}, {"６", "6"},
        {"７", "7"},     {"８", "8"}, {"９", "9"},    {"．", "."}, {"＋", "+"}, {"－", "-"},
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        for (const Form& f : other_forms) {
            EXPECT_EQ(t.find(f.written), std::string::npos) << "write " << f.as;
        }
        // Units are Chinese: a Latin letter is a unit like "0.2s" or "1 sec".
        EXPECT_TRUE(std::none_of(t.begin(), t.end(), [](char ch) {
            return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        })) << "write seconds as 秒";
    }
}

}  // namespace
