// The game-over doubling with the desktop ad stand-in in place of the fake SDK: its events
// come from another thread, and the reward still lands once, through the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/recording_audio.h"
#include "engine/headless/headless_runner.h"
#include "engine/headless/headless_services.h"
#include "engine/sdl/desktop/desktop_rewarded_ads.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/frontend/game_ui_controller.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"

namespace {

engine::Settings ad_settings() {
    engine::Settings s;
    s.ad_app_id = "app-id";
    s.ad_key = "app-key";
    s.ad_reward_ids = {"reward-placement"};
    return s;
}

TEST(BattleAds, DoublingWithTheDesktopStandInPaysOnceAfterTheVideo) {
    engine::HeadlessServices hs(ad_settings());
    engine::DesktopRewardedAds ads(hs.main_thread, hs.log, std::chrono::milliseconds{0});
    engine::Services services{hs.settings, hs.preferences, hs.files, hs.http, hs.device,
                              hs.clock,    hs.toasts,      ads,      hs.log,  hs.main_thread};
    engine::RecordingAudio audio;
    {
        game::GameStack stack(services, &audio, 5);
        std::string error;
        ASSERT_TRUE(game::register_screens(stack, game::default_content_dir(), error)) << error;
        hs.preferences.set_int("NightLevel", 2);
        engine::World& world = stack.world();
        engine::HeadlessRunner runner(world);
        runner.before_each_frame([&] { hs.main_thread.drain(); });
        world.load_screen_now(game::kFirstScene);
        // The run opens paused on a choice of weapons: take the left one.
        auto* offer = world.find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
        ASSERT_TRUE(offer->skillButton[0]->click());
        runner.run_for(3.0);
        game::RewardAdScript::InitSDK(*world.find("GlobalToolBox")->get<game::GlobalToolBox>());
        game::RewardAdScript::LoadRewardAD(world);

        // Real I/O: the stand-in answers from its own thread.
        auto wait_for = [&](auto done) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done() && std::chrono::steady_clock::now() < deadline) {
                runner.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        ASSERT_TRUE(wait_for([&] { return ads.is_ready("reward-placement"); }));

        game::PlayerController::palyer->GetHurt(1.0e6f);  // the run ends: game over
        runner.run_for(game::GameUIController::kDeathBeatSeconds + 0.05);  // its panel shows
        const int paid = hs.preferences.get_int("LQ");
        EXPECT_GT(paid, 0);
        auto* ui = world.find("Canvas")->get<game::GameUIController>();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->doubleButton->click());
        ASSERT_TRUE(ads.stand_in().is_open());

        // The close button refuses during the countdown, then the video pays.
        const engine::Vec2 close{engine::AdStandIn::kCloseButton.x + 50,
                                 engine::AdStandIn::kCloseButton.y + 50};
        ads.stand_in().pointer_down(close);
        ads.stand_in().pointer_up(close);
        runner.step();
        EXPECT_EQ(hs.preferences.get_int("LQ"), paid);
        ads.advance(engine::RealSeconds{5.1f});
        ads.stand_in().pointer_down(close);
        ads.stand_in().pointer_up(close);
        ASSERT_TRUE(wait_for([&] { return hs.preferences.get_int("LQ") > paid; }));
        EXPECT_EQ(hs.preferences.get_int("LQ"), 2 * paid);
        EXPECT_EQ(ui->LQText->text(), "获得灵气：" + std::to_string(2 * paid));
        EXPECT_FALSE(ui->doubleButton->interactable());
        for (const auto& line : hs.log.lines()) {
            EXPECT_EQ(line.text.find("app-key"), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find("reward-placement"), std::string::npos) << line.text;
        }
        // The next video is already being loaded.
        EXPECT_TRUE(wait_for([&] { return ads.is_ready("reward-placement"); }));
    }
}

}  // namespace
