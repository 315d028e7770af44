// game/ads: the rewarded-video broker and the start-up usage ping.
//
// Purpose: features never talk to the ad SDK. They call ShowRewardAD(world, n) with their
// own ad number; when the SDK reports the video closed, the broker finds the asking panel by
// its tag and pays that number's reward, then loads the next video:
//   0 spirit spring (tag "QDPanel")            3 doubled game-over reward (in-run menus)
//   1, 2 level-up refill (tag "LevelUpPanel")  4 global suction (tag "LevelUpPanel")
//   5 extra talent bag (tag "TalentPanel")     6 ad talent draw (tag "MyTalentPanelAD")
// Dependencies: engine/platform (RewardedAds, Http, Device, Settings, Log), GameContext. The
// features that pay a reward live in folders above and take the roles below.
// Limitations: a static class, as the SDK is one per process: one World at a time. Tests,
// which make a new SDK object for each World, start each test from reset_ad_statics(). The
// ad ids and key are secrets and never logged, so the SDK's lines leave the placement out.
// Events arrive on the main thread (the platform layer hands them over).
#pragma once

#include <string>

#include "engine/platform/rewarded_ads.h"
#include "engine/scene/behaviour.h"

namespace engine {
class Http;
class World;
}  // namespace engine

namespace game {

// The rewards, by the role the asking panel takes: the broker calls whichever behaviour of the
// tagged entity takes it.
class SpringAdReward {  // ad 0
public:
    virtual ~SpringAdReward() = default;
    virtual void CallBackAfterAD() = 0;
};
class TalentAdReward {  // ads 5 and 6
public:
    virtual ~TalentAdReward() = default;
    virtual void GetTalentAgainCallBack() = 0;
};
class LevelUpAdReward {  // ads 1, 2 and 4 (tag "LevelUpPanel")
public:
    virtual ~LevelUpAdReward() = default;
    // Ads 1 and 2: three more re-rolls, one more pick-two, and no further video refill.
    virtual void ReSelectADCallBack() = 0;
    virtual void GlobalSuctionADCallBack() = 0;
};
class DoubleAdReward {  // ad 3: the in-run menus on the canvas tagged "GlobleCanvas"
public:
    virtual ~DoubleAdReward() = default;
    virtual void DoubleCallBack() = 0;
};

class RewardAdScript {
public:
    RewardAdScript() = delete;

    // Settings, filled from the deployment settings on first use.
    static std::string REWARD_VIDEO_AD_PLACEMENT_ID;
    static std::string AD_APP_ID;
    static std::string AD_APP_KEY;
    static bool listenerInit;
    static int index;  // ad number of the request now served; kept after the close

    // Boot: initialise the SDK and send the usage ping as a routine of testScene. The ping
    // goes once per process, however often the boot screen runs.
    static void InitSDK(engine::Behaviour& testScene);
    // The SDK alone, for a screen opened directly (the apps' --screen, the simulator): no
    // ping, which counts launches of the game, not of tools.
    static void InitAds(engine::World& world);
    static bool pingSent;
    static void InitListener(engine::World& world);
    static void LoadRewardAD(engine::World& world);
    // Shows a ready video for ad number i; without one, loads and tells the player to wait.
    static void ShowRewardAD(engine::World& world, int i);

    static void onAdLoad(engine::World& world, const engine::AdEvent& e);
    static void onAdLoadFail(engine::World& world, const engine::AdEvent& e);
    static void onAdVideoStartEvent(engine::World& world, const engine::AdEvent& e);
    static void onAdVideoEndEvent(engine::World& world, const engine::AdEvent& e);
    static void onAdVideoPlayFail(engine::World& world, const engine::AdEvent& e);
    static void onAdClick(engine::World& world, const engine::AdEvent& e);
    static void onReward(engine::World& world, const engine::AdEvent& e);
    static void onAdVideoClosedEvent(engine::World& world, const engine::AdEvent& e);

    // The usage ping: GET url, ignore whatever comes back.
    static engine::Routine SendData(engine::Http& http, std::string url);
    // The ping's address, or "" when no log service is configured.
    static std::string UsagePingUrl(engine::World& world);

private:
    static void ReadSettings(engine::World& world);
    static void PayReward(engine::World& world, int number);
};

// The broker's statics as a fresh process has them: no listener, no ad served, no ids read.
void reset_ad_statics();

}  // namespace game
