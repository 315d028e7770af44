// The level-up cards hold every card the content can offer, not only the ones a run happens to
// draw: each record's longest title, each level's text and its pairing line, measured in the
// card's own boxes with the renderer's layout.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "game/levelup/level_up_controller.h"
#include "game/screens/battle_screens.h"
#include "offscreen.h"
#include "ui_audit.h"

namespace {

TEST(LevelUpCards, EveryRecordsTextsFitTheirCard) {
    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    ASSERT_TRUE(screen.error().empty()) << screen.error();
    test::GameHarness game;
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
            for (const auto& f :
                 ui_audit::check_layout(game.world(), game::kFirstScene, screen.measure())) {
                if (f.path.find("levelUpPanel") != std::string::npos &&
                    f.kind == "text overflows its box") {
                    faults.insert(f.message());
                }
            }
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(texts, 3 * static_cast<int>(cards.size()));
}

}  // namespace
