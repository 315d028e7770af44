/*
 * Follows a rewarded ad from the request to the payout, with fake ad, log and HTTP services behind
 * it. SetUp() puts the panels that can be paid on one screen, watch() requests an ad by number and
 * runs a frame, and paid() reads back what each feature holds. A test has to start the SDK itself:
 * boot_ads() also loads a first video, while InitSDK() alone leaves none ready.
 */
#include "game/ads/reward_ad_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/frontend/menu_screen_fixture.h"
#include "game/frontend/saved_progress.h"

namespace {

using game::RewardAdScript;
using Call = engine::FakeRewardedAds::Call;
using Kind = engine::FakeRewardedAds::CallKind;

// Stand-ins for the panels of the meta-progression screens.
struct SpringPanel : engine::Cloneable<SpringPanel>, game::SpringAdReward {
    void CallBackAfterAD() override { ++paid; }
    int paid = 0;
};
struct TalentPanel : engine::Cloneable<TalentPanel>, game::TalentAdReward {
    void GetTalentAgainCallBack() override { ++paid; }
    int paid = 0;
};

class RewardAdTest : public test::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        game.services.settings.ad_app_id = "a1b2c3d4e5f6a7";
        game.services.settings.ad_key = "0123456789abcdef0123456789abcdef";
        game.services.settings.ad_reward_ids = {"f0e1d2c3b4a596"};
        build(0);
        spring = &tagged<SpringPanel>("QDPanel");
        bag = &tagged<TalentPanel>("TalentPanel");
        draw = &tagged<TalentPanel>("MyTalentPanelAD");
        game.frame();
        // Cleared before GameOver(), so that the 150 the tests start from comes from this one
        // night.
        prefs().set_int(game::keys::kLQ, 0);
        // A first night survived and its game over on show, so the doubling has a panel.
        box->time = 0;
        game.world().set_time_scale(0.0f);
        ui->GameOver();
    }

    template <class T>
    T& tagged(const char* tag) {
        engine::Entity& e = game.world().create(tag);
        e.set_tag(tag);
        return e.add<T>();
    }

    // What each feature has received so far, one counter per feature.
    struct Paid {
        // The Case rows below fill these by position, so adding or moving a counter means changing
        // every row.
        int spring, refill_reroll, refill_two, doubled, suction, bag, draw;
        bool operator==(const Paid&) const = default;
    };
    // Not every value counts payouts: doubled is the whole LQ total, and suction is 1 only while
    // expRangeBuff is exactly 1000.
    Paid paid() const {
        return Paid{spring->paid,
                    offer->reSelectNum,
                    offer->selectTwoNum,
                    game.services.preferences.get_int(game::keys::kLQ),
                    game::GlobalToolBox::expRangeBuff == 1000.0f ? 1 : 0,
                    bag->paid,
                    draw->paid};
    }

    // One frame is enough for the fake to close the video and for the reward to arrive. The close
    // also requests the next video, which is ready only a frame later, so a test that watches
    // again after a close runs game.frame() in between.
    void watch(int number) {
        RewardAdScript::ShowRewardAD(game.world(), number);
        game.frame();
    }
    // Counts requests to load, whether or not the video has arrived yet.
    int loads() const {
        int n = 0;
        for (const Call& c : game.services.ads.calls()) n += c.kind == Kind::Load;
        return n;
    }

    // Owned by the world; SetUp() points them at new panels each time it runs.
    SpringPanel* spring = nullptr;
    TalentPanel* bag = nullptr;
    TalentPanel* draw = nullptr;
};

TEST_F(RewardAdTest, EachNumberPaysItsOwnFeature) {
    struct Case {
        int number;
        Paid expect;  // starting from spring 0, re-rolls 3, pick-two 1, LQ 150 ...
    };
    // Ads 1 and 2 both add to what is left: 3 + 3 re-rolls and 1 + 1 pick-two. Ad 3 takes LQ from
    // 150 to 300. Numbers 7 and -1 belong to no feature, so the starting values stay.
    const Case cases[] = {
        {0, {1, 3, 1, 150, 0, 0, 0}}, {1, {0, 6, 2, 150, 0, 0, 0}}, {2, {0, 6, 2, 150, 0, 0, 0}},
        {3, {0, 3, 1, 300, 0, 0, 0}}, {4, {0, 3, 1, 150, 1, 0, 0}}, {5, {0, 3, 1, 150, 0, 1, 0}},
        {6, {0, 3, 1, 150, 0, 0, 1}}, {7, {0, 3, 1, 150, 0, 0, 0}}, {-1, {0, 3, 1, 150, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        SetUp();  // a fresh screen and a fresh SDK per number
        boot_ads();
        // expRangeBuff is static and outlives a screen, so this also catches a leftover: after ad
        // 4 it must be reset before ad 5 runs.
        ASSERT_EQ(paid(), (Paid{0, 3, 1, 150, 0, 0, 0}));
        watch(c.number);
        EXPECT_EQ(paid(), c.expect);
        EXPECT_EQ(RewardAdScript::index, c.number) << "kept after the close";
    }
}

TEST_F(RewardAdTest, RefillShowsTheNewCountsAndUsesUpTheVideoRefill) {
    boot_ads();
    // Emptied first, so the texts show the refill alone: 0 + 3 and 0 + 1.
    offer->reSelectNum = 0;
    offer->selectTwoNum = 0;
    watch(1);
    EXPECT_EQ(offer->adText[0]->text(), "3");
    EXPECT_EQ(offer->adText[1]->text(), "1");
    EXPECT_FALSE(offer->isAdYes);
}

TEST_F(RewardAdTest, GlobalSuctionHealsHalfAndClosesTheOffer) {
    boot_ads();
    player->Hp = 50.0f;
    offer_panel->set_active(true);
    watch(4);
    EXPECT_EQ(game::GlobalToolBox::expRangeBuff, 1000.0f);
    EXPECT_TRUE(player->isGlobalSuctionOn);
    // Half of the maximum of 240 is 120, and 50 + 120 = 170. The second video would make it 290
    // and stops at 240.
    EXPECT_FLOAT_EQ(player->Hp, 170.0f);
    EXPECT_FALSE(offer_panel->active());
    EXPECT_EQ(game.world().time_scale(), 1.0f);
    // Never above the maximum.
    game.frame();  // the next video loads
    watch(4);
    EXPECT_FLOAT_EQ(player->Hp, 240.0f);
}

TEST_F(RewardAdTest, NoVideoReadyTellsThePlayerLoadsAndGrantsNothing) {
    RewardAdScript::InitSDK(*box);  // the SDK is up, but nothing has been loaded
    watch(0);
    EXPECT_EQ(spring->paid, 0);
    // The refused press itself requests the video, which is why the second watch() can pay.
    EXPECT_EQ(loads(), 1);
    ASSERT_EQ(game.services.toasts.shown().size(), 1u);
    EXPECT_EQ(game.services.toasts.shown()[0].text, "广告加载中，请稍等几秒再试,勿快速连续点击");
    EXPECT_EQ(game.services.toasts.shown()[0].length, engine::ToastLength::Short);
    EXPECT_TRUE(game.services.log.contains("ad not ready, check your log"));

    watch(0);  // the load came in on the frame after the first press
    EXPECT_EQ(spring->paid, 1);
    EXPECT_EQ(game.services.toasts.shown().size(), 1u);
}

// The payout hangs on the ad closing, not on the video having played to its end.
TEST_F(RewardAdTest, ClosingEarlyStillPays) {
    boot_ads();
    game.services.ads.set_show_mode(engine::FakeAdShowMode::CloseEarly);
    watch(5);
    EXPECT_EQ(bag->paid, 1);
}

TEST_F(RewardAdTest, EveryCloseLoadsTheNextVideo) {
    boot_ads();
    ASSERT_EQ(loads(), 1);
    // 9 lies outside the numbers 0 to 6 that pay, yet its close must load a video too, or the next
    // request would find none ready.
    for (int number : {0, 3, 9}) {
        SCOPED_TRACE(number);
        const int before = loads();
        watch(number);
        EXPECT_EQ(loads(), before + 1);
        game.frame();
        EXPECT_TRUE(game.services.ads.is_ready("f0e1d2c3b4a596"));
    }
}

TEST_F(RewardAdTest, AClosedAdWhosePanelHasGoneIsDropped) {
    boot_ads();
    spring->entity().set_active(false);
    watch(0);
    EXPECT_EQ(spring->paid, 0);
    EXPECT_TRUE(game.services.log.contains("ad 0 closed but QDPanel is not shown"));
    // One load from boot_ads() and one from the close, which must not depend on the payout
    // succeeding.
    EXPECT_EQ(loads(), 2) << "the next video is still loaded";
}

TEST_F(RewardAdTest, TheListenerIsSubscribedOnceForAllLoads) {
    boot_ads();
    // The listener writes its log line when it subscribes, so two more loads must add no line. A
    // second subscription would handle each close twice.
    RewardAdScript::LoadRewardAD(game.world());
    RewardAdScript::LoadRewardAD(game.world());
    int subscriptions = 0;
    for (const auto& line : game.services.log.lines()) subscriptions += line.text == "InitListener";
    EXPECT_EQ(subscriptions, 1);
    EXPECT_TRUE(RewardAdScript::listenerInit);
}

TEST_F(RewardAdTest, InitSdkUsesTheSettingsAndKeepsThemOutOfTheLog) {
    // Setting this switches on the usage ping, whose URL carries ad_key, so its log lines are
    // searched as well.
    game.services.settings.log_url = "http://log.example";
    boot_ads();
    ASSERT_FALSE(game.services.ads.calls().empty());
    EXPECT_EQ(game.services.ads.calls()[0], (Call{Kind::Initialise, "a1b2c3d4e5f6a7"}));
    EXPECT_EQ(game.services.ads.app_key(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(game.services.ads.calls()[1], (Call{Kind::Load, "f0e1d2c3b4a596"}));
    // A whole ad is run before the search, so that lines logged while showing and closing are
    // covered.
    watch(3);
    for (const auto& line : game.services.log.lines()) {
        SCOPED_TRACE(line.text);
        for (const char* secret :
             {"a1b2c3d4e5f6a7", "0123456789abcdef0123456789abcdef", "f0e1d2c3b4a596"}) {
            EXPECT_EQ(line.text.find(secret), std::string::npos);
        }
    }
}

TEST_F(RewardAdTest, UsagePingIsSentOnceWithTheEncodedDeviceFacts) {
    game.services.settings.log_url = "http://log.example";
    game.services.device.set_product_name("凡人 修仙");
    game.services.device.set_package_id("com.vantorel.game");
    RewardAdScript::InitSDK(*box);
    ASSERT_EQ(game.services.http.requests().size(), 1u);
    // The name is encoded byte by byte from UTF-8, so 凡 becomes %E5%87%A1, and the space becomes a
    // plus sign. ad_key is sent as account_id.
    EXPECT_EQ(game.services.http.requests()[0].url,
              "http://log.example/logstores/dau/track?APIVersion=0.6.0&"
              "account_id=0123456789abcdef0123456789abcdef&package_name=com.vantorel.game&"
              "app_name=%E5%87%A1%E4%BA%BA+%E4%BF%AE%E4%BB%99&event=start");
    game.run(1.0);  // the refused reply is ignored, quietly
    EXPECT_EQ(game.services.log.error_count(), 0u);
}

// With no log_url set the ping is skipped, but the ads must still initialise.
TEST_F(RewardAdTest, NoLogServiceMeansNoPing) {
    RewardAdScript::InitSDK(*box);
    EXPECT_TRUE(game.services.http.requests().empty());
    EXPECT_TRUE(game.services.ads.initialised());
}

TEST_F(RewardAdTest, LeavingTheScreenAbandonsAPendingPing) {
    game.services.settings.log_url = "http://log.example";
    // Holding the reply keeps the request open across the screen change; the count falling from 1
    // to 0 shows it was dropped along with the old screen.
    game.services.http.hold_replies(true);
    RewardAdScript::InitSDK(*box);
    ASSERT_EQ(game.services.http.held(), 1u);
    game.world().register_screen("Empty", [](engine::World&) {});
    game.load("Empty");
    EXPECT_EQ(game.services.http.held(), 0u);
}

}  // namespace
