// The app's panel lookup, which --show and --list-screens use: found under holders and while
// hidden, one opened alone, an unknown name refused without touching the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "game/screens/battle_screens.h"
#include "panels.h"

namespace {

std::vector<std::string> open_panels(engine::World& w) {
    std::vector<std::string> out;
    for (const engine::Entity* p : app::panels_of(w)) {
        if (p->active()) out.push_back(p->name());
    }
    return out;
}

TEST(Panels, OneOpensAloneAndAnUnknownNameChangesNothing) {
    test::GameHarness game;
    game.load(game::kBossScene);
    game.frame();
    // The boss stage opens on the nickname entry over the first offer.
    using Names = std::vector<std::string>;
    ASSERT_EQ(open_panels(game.world()), (Names{"levelUpPanel", "UserNamePanel"}));
    EXPECT_FALSE(app::show_only(game.world(), "NoSuchPanel"));
    EXPECT_EQ(open_panels(game.world()), (Names{"levelUpPanel", "UserNamePanel"}));

    EXPECT_TRUE(app::show_only(game.world(), "pausePanel"));
    EXPECT_EQ(open_panels(game.world()), Names{"pausePanel"});
    EXPECT_TRUE(app::show_only(game.world(), "none"));
    EXPECT_EQ(open_panels(game.world()), Names{});
}

TEST(Panels, TheListingNamesEveryScreenWithItsPanels) {
    std::ostringstream out, err;
    ASSERT_TRUE(app::list_screens(out, err)) << err.str();
    std::istringstream lines(out.str());
    std::vector<std::string> screens;
    for (std::string line; std::getline(lines, line);) {
        screens.push_back(line.substr(0, line.find('\t')));
        if (screens.back() == game::kFirstScene) {
            EXPECT_EQ(line, "FirstScene\tlevelUpPanel\tDeathVeil\tpausePanel\tLQPanel");
        }
    }
    EXPECT_EQ(screens, test::GameHarness().world().screen_names());
}

}  // namespace
