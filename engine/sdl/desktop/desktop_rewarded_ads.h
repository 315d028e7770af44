// engine/sdl/desktop: RewardedAds for the desktop, where there is no ad SDK: the AdStandIn
// plays instead of a video. It keeps the SDK's contract: load answers Loaded after about half
// a second (LoadFailed before initialise), show of a ready ad uses it up and plays, show
// without one answers PlayFailed only. Events are raised on a small event thread that posts
// them to the MainThreadQueue, as the SDK's own threads do, so the listener hears them on
// the main thread, in order, at the next drain. App id, key and placements are never logged,
// drawn or kept beyond what the events need. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/rewarded_ads.h"
#include "engine/sdl/desktop/ad_stand_in.h"
#include "engine/time/game_time.h"

namespace engine {

class Log;
class MainThreadQueue;

class DesktopRewardedAds final : public RewardedAds {
public:
    static constexpr std::chrono::milliseconds kLoadDelay{500};

    // queue and log must outlive this object; events not yet posted when it goes are dropped,
    // and those already posted do nothing once it is gone.
    DesktopRewardedAds(MainThreadQueue& queue, Log& log,
                       std::chrono::milliseconds load_delay = kLoadDelay);
    ~DesktopRewardedAds() override;
    DesktopRewardedAds(const DesktopRewardedAds&) = delete;
    DesktopRewardedAds& operator=(const DesktopRewardedAds&) = delete;

    void initialise(std::string_view app_id, std::string_view app_key) override;
    void set_listener(AdListener listener) override;
    void load(std::string_view placement) override;
    bool is_ready(std::string_view placement) const override;
    void show(std::string_view placement) override;

    // Once a frame, with real time.
    void advance(RealSeconds dt) { stand_in_.advance(dt); }
    // For the overlay and the event filter.
    AdStandIn& stand_in() { return stand_in_; }
    const AdStandIn& stand_in() const { return stand_in_; }

private:
    struct State;
    class EventThread;

    void raise(AdEventKind kind, std::string placement, std::string error = {},
               std::chrono::milliseconds delay = std::chrono::milliseconds{0});

    Log& log_;
    std::chrono::milliseconds load_delay_;
    std::shared_ptr<State> state_;
    bool initialised_ = false;
    AdStandIn stand_in_;
    std::unique_ptr<EventThread> events_;  // last, so its thread stops before the rest goes
};

}  // namespace engine
