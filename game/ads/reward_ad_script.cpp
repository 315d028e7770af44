/*
 * Runs rewarded ads from set-up to payout and sends one usage ping at start. A request stores its
 * reward number in a shared static and shows the ad if one is ready; otherwise it loads one and
 * asks the player to wait. The service reports back through a single listener, and the Closed
 * event pays the stored number to whichever tagged panel is found at that moment, then loads the
 * next ad. Settings are copied into statics on first need, so they and the flags outlive a world
 * until reset_ad_statics clears them.
 */
#include "game/ads/reward_ad_script.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"

namespace game {

// This and the two keys below are filled by ReadSettings only while empty, so the first value
// found stays until a reset.
std::string RewardAdScript::REWARD_VIDEO_AD_PLACEMENT_ID;
std::string RewardAdScript::AD_APP_ID;
std::string RewardAdScript::AD_APP_KEY;
// Limits the usage ping to one attempt, however often InitSDK runs.
bool RewardAdScript::pingSent = false;
// Tells LoadRewardAD that the listener is in place; InitListener itself does not look at it.
bool RewardAdScript::listenerInit = false;
// The reward the current ad stands for: written by ShowRewardAD and read when the ad closes, since
// the event is not asked for it.
int RewardAdScript::index = 0;

namespace {

constexpr const char* kNotReadyToast = "广告加载中，请稍等几秒再试,勿快速连续点击";

// What the SDK tells about an event, as JSON; the placement id is a secret and stays out.
std::string callback_info(const engine::AdEvent& e) {
    nlohmann::json j;
    j["event"] = engine::to_string(e.kind);
    if (!e.error.empty()) j["error"] = e.error;
    return j.dump();
}

// application/x-www-form-urlencoded, UTF-8.
std::string form_encode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a negative char would shift to a negative index into
    // kHex. UTF-8 is encoded byte by byte: "a b/é" becomes "a+b%2F%C3%A9".
    for (unsigned char c : value) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '*';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

engine::Log& log_of(engine::World& world) {
    return GameContext::of(world).log();
}
engine::RewardedAds& ads_of(engine::World& world) {
    return GameContext::of(world).services().ads;
}

// Gives null both when no entity has the tag and when the entity lacks a T, so callers handle the
// two cases alike.
template <class T>
T* tagged(engine::World& world, std::string_view tag) {
    engine::Entity* e = world.find_with_tag(tag);
    return e ? e->get<T>() : nullptr;
}

}  // namespace

// Clearing listenerInit matters most: the listener holds a pointer to its world, and only with the
// flag down does the next load register one for the new world.
void reset_ad_statics() {
    RewardAdScript::REWARD_VIDEO_AD_PLACEMENT_ID.clear();
    RewardAdScript::AD_APP_ID.clear();
    RewardAdScript::AD_APP_KEY.clear();
    RewardAdScript::listenerInit = false;
    RewardAdScript::index = 0;
    RewardAdScript::pingSent = false;
}

// Can be called before every use, as it changes only what is still empty. Of the reward ids only
// the first is used, and an empty list leaves the placement id empty.
void RewardAdScript::ReadSettings(engine::World& world) {
    const engine::Settings& s = GameContext::of(world).services().settings;
    if (AD_APP_ID.empty()) AD_APP_ID = s.ad_app_id;
    if (AD_APP_KEY.empty()) AD_APP_KEY = s.ad_key;
    if (REWARD_VIDEO_AD_PLACEMENT_ID.empty() && !s.ad_reward_ids.empty()) {
        REWARD_VIDEO_AD_PLACEMENT_ID = s.ad_reward_ids.front();
    }
}

void RewardAdScript::InitSDK(engine::Behaviour& testScene) {
    engine::World& world = testScene.world();
    log_of(world).info("InitSDK");
    InitAds(world);
    if (pingSent) return;
    // Set before the address is built, so a start with no log address also uses up the one
    // attempt.
    pingSent = true;
    std::string url = UsagePingUrl(world);
    if (!url.empty()) {
        // The coroutine runs on the calling behaviour, and the address is moved into it because
        // url ends with this block.
        testScene.start(SendData(GameContext::of(world).services().http, std::move(url)));
    }
}

// The settings must be read first, since initialise is handed the statics they fill.
void RewardAdScript::InitAds(engine::World& world) {
    ReadSettings(world);
    // The platform SDK has no debug logging of its own to turn off.
    ads_of(world).initialise(AD_APP_ID, AD_APP_KEY);
}

void RewardAdScript::InitListener(engine::World& world) {
    log_of(world).info("InitListener");
    // The listener keeps this bare pointer, so it must not be called once the world is gone.
    engine::World* w = &world;
    ads_of(world).set_listener([w](const engine::AdEvent& e) {
        switch (e.kind) {
            case engine::AdEventKind::Loaded:
                onAdLoad(*w, e);
                break;
            case engine::AdEventKind::LoadFailed:
                onAdLoadFail(*w, e);
                break;
            case engine::AdEventKind::Started:
                onAdVideoStartEvent(*w, e);
                break;
            case engine::AdEventKind::Ended:
                onAdVideoEndEvent(*w, e);
                break;
            case engine::AdEventKind::PlayFailed:
                onAdVideoPlayFail(*w, e);
                break;
            case engine::AdEventKind::Clicked:
                onAdClick(*w, e);
                break;
            case engine::AdEventKind::Reward:
                onReward(*w, e);
                break;
            case engine::AdEventKind::Closed:
                onAdVideoClosedEvent(*w, e);
                break;
        }
    });
    listenerInit = true;
}

// The listener is registered before the load starts, so that the load's own events already have a
// receiver.
void RewardAdScript::LoadRewardAD(engine::World& world) {
    log_of(world).info("LoadReward");
    ReadSettings(world);
    if (!listenerInit) InitListener(world);
    ads_of(world).load(REWARD_VIDEO_AD_PLACEMENT_ID);
}

void RewardAdScript::ShowRewardAD(engine::World& world, int i) {
    // Stored even when no ad is ready. That does no harm, because the player has to ask again and
    // the new request overwrites it.
    index = i;
    log_of(world).info("ShowReward");
    ReadSettings(world);
    engine::RewardedAds& ads = ads_of(world);
    if (ads.is_ready(REWARD_VIDEO_AD_PLACEMENT_ID)) {
        ads.show(REWARD_VIDEO_AD_PLACEMENT_ID);
        return;
    }
    log_of(world).info("ad not ready, check your log");
    // This only fetches an ad; nothing shows it when it arrives, hence the toast asking the player
    // to try again.
    LoadRewardAD(world);
    GlobalToolBox::MyToast(world, kNotReadyToast);
}

// --- events ------------------------------------------------------------------------------

void RewardAdScript::onAdLoad(engine::World& world, const engine::AdEvent&) {
    log_of(world).info("Developer callback onAdLoad :");
}

void RewardAdScript::onAdLoadFail(engine::World& world, const engine::AdEvent& e) {
    log_of(world).info("Developer callback onAdLoadFail :--erg.code:--msg:" + e.error);
}

void RewardAdScript::onAdVideoStartEvent(engine::World& world, const engine::AdEvent& e) {
    log_of(world).info("Developer onAdVideoStartEvent------->" + callback_info(e));
}

void RewardAdScript::onAdVideoEndEvent(engine::World& world, const engine::AdEvent& e) {
    log_of(world).info("Developer onAdVideoEndEvent------->" + callback_info(e));
}

void RewardAdScript::onAdVideoPlayFail(engine::World& world, const engine::AdEvent& e) {
    // Dumping the text as a JSON string quotes it and escapes line breaks, so the message stays on
    // one log line.
    log_of(world).info(nlohmann::json(e.error).dump());
}

void RewardAdScript::onAdClick(engine::World& world, const engine::AdEvent&) {
    log_of(world).info("Developer callback onAdClick :");
}

// Only logs; the payout is made in onAdVideoClosedEvent.
void RewardAdScript::onReward(engine::World& world, const engine::AdEvent& e) {
    log_of(world).info("Developer onReward------->" + callback_info(e));
}

void RewardAdScript::onAdVideoClosedEvent(engine::World& world, const engine::AdEvent& e) {
    // Pays before the next load is started. The load does not touch index, which keeps its value
    // until the next ShowRewardAD.
    PayReward(world, index);
    log_of(world).info("Developer onAdVideoClosedEvent------->" + callback_info(e));
    LoadRewardAD(world);
}

// Looks the receiver up by tag when the ad closes instead of keeping a pointer from the request,
// as the panel may have gone while the ad played. If it is not found, the miss is logged and
// nothing is paid.
void RewardAdScript::PayReward(engine::World& world, int number) {
    // The asking panel is meant to be on show; if it has gone, the reward has nowhere to go.
    auto missing = [&world, number](std::string_view what) {
        log_of(world).info("ad " + std::to_string(number) + " closed but " + std::string(what) +
                           " is not shown; no reward");
    };
    switch (number) {
        case 0:
            if (auto* r = tagged<SpringAdReward>(world, "QDPanel")) {
                r->CallBackAfterAD();
            } else {
                missing("QDPanel");
            }
            break;
        // Numbers 1 and 2 end in the same callback, which is not told which of them was asked for.
        case 1:
        case 2:
            if (auto* l = tagged<LevelUpAdReward>(world, "LevelUpPanel")) {
                l->ReSelectADCallBack();
            } else {
                missing("LevelUpPanel");
            }
            break;
        case 3:
            if (auto* ui = tagged<DoubleAdReward>(world, "GlobleCanvas")) {
                ui->DoubleCallBack();
            } else {
                missing("the in-run menu");
            }
            break;
        case 4:
            if (auto* l = tagged<LevelUpAdReward>(world, "LevelUpPanel")) {
                l->GlobalSuctionADCallBack();
            } else {
                missing("LevelUpPanel");
            }
            break;
        case 5:
        case 6: {
            // Both numbers make the same call on the same type; only the panel that receives it
            // differs.
            const char* tag = number == 5 ? "TalentPanel" : "MyTalentPanelAD";
            if (auto* r = tagged<TalentAdReward>(world, tag)) {
                r->GetTalentAgainCallBack();
            } else {
                missing(tag);
            }
            break;
        }
        // An unknown number pays nothing and leaves no log line.
        default:
            break;
    }
}

// --- usage ping --------------------------------------------------------------------------

std::string RewardAdScript::UsagePingUrl(engine::World& world) {
    engine::Services& s = GameContext::of(world).services();
    // An empty result means no ping, and InitSDK then starts no request.
    if (s.settings.log_url.empty()) return {};
    // The path begins with '/', so log_url has to come without one at its end. The device values
    // are encoded so that they cannot split the query: a product named "A&B" is sent as "A%26B".
    return s.settings.log_url + "/logstores/" + "dau" + "/track?APIVersion=0.6.0&" +
           "account_id=" + form_encode(s.device.device_id()) +
           "&package_name=" + form_encode(s.device.package_id()) +
           "&app_name=" + form_encode(s.device.product_name()) + "&event=start";
}

// The address is taken by value so that the coroutine frame owns it across steps, while http is a
// reference and must outlive the routine.
engine::Routine RewardAdScript::SendData(engine::Http& http, std::string url) {
    // The callback is empty because the answer, good or bad, changes nothing in the game.
    engine::HttpCall call = http.get(url, [](const engine::HttpResult&) {});
    // Held in this frame: leaving the boot screen abandons the ping.
    while (call.pending()) {
        // Hands control back until the next step, so the wait does not block the game.
        co_await engine::next_step();
    }
}

}  // namespace game
