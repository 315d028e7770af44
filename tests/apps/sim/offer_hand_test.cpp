// The sim's hand on the endless stage's own level-up panel, set as the game leaves it once the
// pool has run dry (three fillers on show, the global suction shown): whether it presses the
// suction, and that the video goes through the game's broker and the headless SDK, pays, and
// closes the offer for good.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ad_watch.h"
#include "engine/audio/recording_audio.h"
#include "engine/headless/headless_services.h"
#include "engine/scene/entity.h"
#include "event_log.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/player_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/game_stack.h"
#include "offer_hand.h"

namespace sim {
namespace {

struct DryPool {
    const char* name;
    bool suction;       // --suction
    bool button_shown;  // the game showed the suction button
    const char* lines;  // what the log holds after the hand and one more frame
    bool suction_on;
};

void PrintTo(const DryPool& c, std::ostream* os) {
    *os << c.name;
}

class DryPoolTest : public ::testing::TestWithParam<DryPool> {
protected:
    DryPoolTest() {
        game::GlobalToolBox::gameMode = 1;
        std::string error;
        EXPECT_TRUE(game::register_screens(stack, game::default_content_dir(), error)) << error;
        stack.world().load_screen_now(game::kEndlessScene);
        if (auto* box = stack.world().find("GlobalToolBox")->get<game::GlobalToolBox>())
            game::RewardAdScript::InitSDK(*box);
        game::RewardAdScript::LoadRewardAD(stack.world());
        services.main_thread.drain();  // the video is loaded
        offer = stack.world().find_with_tag("LevelUpPanel")->get<game::LevelUpController>();
    }

    engine::HeadlessServices services;
    AdWatch ads{services.ads};
    engine::RecordingAudio audio;
    game::GameStack stack{services_with(services, ads), &audio, 1};
    std::ostringstream lines;
    EventLog log{stack.world(), &lines};
    game::LevelUpController* offer = nullptr;
};

TEST_P(DryPoolTest, SuctionIsPressedOnlyWhenAskedAndShownAndItsVideoEndsTheOffers) {
    const DryPool& c = GetParam();
    ads.set_log(&log);
    offer->levelUpList.assign(3, offer->bloodData);
    offer->AdActionButton[2]->entity().set_active(c.button_shown);
    offer->LevelUp();
    ASSERT_TRUE(offer->is_open());
    Options o;
    o.suction = c.suction;
    OfferHand hand(o, log, ads);
    log.begin();
    hand.play(*offer);
    services.main_thread.drain();  // the video, if one was asked for, plays to the end
    hand.play(*offer);
    EXPECT_EQ(lines.str(), c.lines);
    EXPECT_FALSE(offer->is_open());
    EXPECT_EQ(game::PlayerController::palyer->isGlobalSuctionOn, c.suction_on);
    ads.set_log(nullptr);
}

const char* const kFillerTaken =
    "{\"t\":0.00,\"ev\":\"offer\",\"cards\":[200,200,200]}\n"
    "{\"t\":0.00,\"ev\":\"pick\",\"no\":200,\"level\":0}\n";

INSTANTIATE_TEST_SUITE_P(
    Endless, DryPoolTest,
    ::testing::Values(DryPool{"pressed_and_paid", true, true,
                              "{\"t\":0.00,\"ev\":\"offer\",\"cards\":[200,200,200]}\n"
                              "{\"t\":0.00,\"ev\":\"suction\"}\n"
                              "{\"t\":0.00,\"ev\":\"ad\",\"no\":4,\"rewarded\":true}\n",
                              true},
                      DryPool{"not_asked", false, true, kFillerTaken, false},
                      DryPool{"not_shown", true, false, kFillerTaken, false}),
    [](const ::testing::TestParamInfo<DryPool>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sim
