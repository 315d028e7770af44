// The set-up both apps give a battle they drive: a replay's saved progress is what the stack
// is made with, and an unknown screen is refused with the battles there are.
#include "battle_run.h"

#include <gtest/gtest.h>

#include "engine/headless/headless_services.h"
#include "engine/ui/ui_system.h"
#include "game/content/battle_content.h"
#include "game/core/saved_keys.h"
#include "game/screens/battle_screens.h"

namespace sim {
namespace {

// A replay recorded with `text_size` saved, as the recording app writes its header.
engine::replay::Header recorded_with(int text_size) {
    engine::HeadlessServices recording;
    recording.preferences.set_int(game::keys::kTextSize, text_size);
    const game::BattleStart start{game::kFirstScene, 7, 0, 0, true, true, false};
    return game::battle_header(start, recording.preferences, recording.files, 1);
}

TEST(BattleRun, TheStackIsMadeWithTheReplaysSavedTextSize) {
    // Touches replayed on the UI land where they did only if it is laid out as it was.
    const struct {
        int saved;
        float scale;
    } cases[] = {{100, 1.0f}, {125, 1.25f}, {150, 1.5f}, {130, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const engine::replay::Header header = recorded_with(c.saved);
        engine::HeadlessServices services;
        AdWatch ads(services.ads);
        BattleRun battle(services_with(services, ads), nullptr, 7, &header);
        EXPECT_FLOAT_EQ(battle.world().system<engine::UiSystem>()->text_scale(), c.scale);
        EXPECT_EQ(services.preferences.get_int(game::keys::kTextSize), c.saved);
    }
}

TEST(BattleRun, AScreenThatIsNoBattleIsRefusedWithTheBattlesThereAre) {
    const struct {
        const char* screen;
        bool taken;
    } cases[] = {{game::kFirstScene, true}, {"NoSuchScene", false}};
    std::string error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        engine::HeadlessServices services;
        AdWatch ads(services.ads);
        BattleRun battle(services_with(services, ads), nullptr, 7, nullptr);
        EXPECT_EQ(battle.register_screens(game::default_content_dir(), c.screen, error), c.taken)
            << error;
    }
    EXPECT_NE(error.find("no screen named 'NoSuchScene'"), std::string::npos) << error;
    EXPECT_NE(error.find(game::kBossScene), std::string::npos) << error;
}

}  // namespace
}  // namespace sim
