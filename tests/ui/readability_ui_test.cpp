// The readability panel as drawn: the settings panel and the panel itself pass the layout and
// readability checks at each text size, and a chosen size changes the drawn text's size.
#include <gtest/gtest.h>

#include <string>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/core/saved_keys.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/screens/battle_screens.h"
#include "offscreen.h"
#include "ui_audit.h"

namespace {

class ReadabilityUi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(screen.error().empty()) << screen.error(); }
    void TearDown() override { screen.text().set_scale(1.0f); }

    // The main screen of a launch with `size` saved.
    void launch(int size) {
        game = std::make_unique<test::GameHarness>();
        game->services.preferences.set_int(game::keys::kTextSize, size);
        game::apply_saved_text_size(game->world());
        game->load(game::kMainScene);
        game->frame();
        screen.text().set_scale(game->world().system<engine::UiSystem>()->text_scale());
    }

    ui_audit::Offscreen& screen = ui_audit::shared_offscreen();
    std::unique_ptr<test::GameHarness> game;
};

TEST_F(ReadabilityUi, BothSettingsPanelsPassTheChecksAtEveryTextSize) {
    for (int size : game::kTextSizes) {
        SCOPED_TRACE(size);
        launch(size);
        auto render = [this](engine::World& w) { return screen.render(w); };
        int checked = 0;
        for (const ui_audit::Layer& layer : ui_audit::layers_of(game->world())) {
            if (layer.name != "SettingPanel" && layer.name != "ReadabilityPanel") continue;
            ++checked;
            ui_audit::open_only(game->world(), layer);
            // The whole screen is walked; only these two panels' own faults count here.
            auto faults = ui_audit::check_layout(game->world(), "MainScene", screen.measure());
            const auto read =
                ui_audit::check_readability(game->world(), "MainScene", layer, render);
            faults.insert(faults.end(), read.begin(), read.end());
            for (const ui_audit::Fault& f : faults) {
                if (f.path.find(layer.name) != std::string::npos) ADD_FAILURE() << f.message();
            }
        }
        EXPECT_EQ(checked, 2);
    }
}

// The ink rows of the readability title (gold on the card) as drawn.
int title_ink_height(const ui_audit::Frame& f, const engine::Rect& r) {
    int top = -1, bottom = -1;
    for (int y = static_cast<int>(r.top_left().y); y < static_cast<int>(r.top_left().y + r.size.y);
         ++y) {
        for (int x = static_cast<int>(r.top_left().x);
             x < static_cast<int>(r.top_left().x + r.size.x); ++x) {
            const std::uint32_t p = f.at(x, y);
            const int red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
            if (red > 200 && green > 150 && blue < 120) {  // the title's gold
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(ReadabilityUi, TheChosenSizeScalesTheDrawnText) {
    int height[3] = {};
    for (int i = 0; i < 3; ++i) {
        launch(game::kTextSizes[i]);
        ASSERT_TRUE(game->press("SettingButton"));
        ASSERT_TRUE(game->press("ReadabilityButton"));
        const engine::Entity& title = game->find("ReadabilityTitle");
        height[i] = title_ink_height(screen.render(game->world()),
                                     title.get<engine::UiRect>()->canvas_rect());
    }
    ASSERT_GT(height[0], 30);
    EXPECT_NEAR(height[1] / static_cast<double>(height[0]), 1.25, 0.08);
    EXPECT_NEAR(height[2] / static_cast<double>(height[0]), 1.5, 0.08);
}

}  // namespace
