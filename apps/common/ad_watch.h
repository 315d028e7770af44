// apps/common: the rewarded-video SDK as the sim hands it to the game: the headless
// SDK behind it, and a look at what it tells the broker, so the run knows when a video is
// playing and the event log can tell each one that closed (ad number, watched or not).
// Dependencies: engine/platform (RewardedAds), the broker's ad number (game/ads).
// Limitations: one listener at a time, as the SDK has; the broker's is the one wrapped.
#pragma once

#include "engine/headless/headless_services.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/platform/services.h"

namespace sim {

class EventLog;

class AdWatch final : public engine::RewardedAds {
public:
    explicit AdWatch(engine::RewardedAds& sdk) : sdk_(sdk) {}
    AdWatch(const AdWatch&) = delete;
    AdWatch& operator=(const AdWatch&) = delete;

    // Null: videos are still followed, not logged.
    void set_log(EventLog* log) { log_ = log; }

    void initialise(std::string_view app_id, std::string_view app_key) override {
        sdk_.initialise(app_id, app_key);
    }
    void set_listener(engine::AdListener listener) override;
    void load(std::string_view placement) override { sdk_.load(placement); }
    bool is_ready(std::string_view placement) const override { return sdk_.is_ready(placement); }
    void show(std::string_view placement) override;

    // A video was asked for and has not closed (or failed) yet.
    bool showing() const { return showing_; }
    int shows() const { return shows_; }

private:
    engine::RewardedAds& sdk_;
    EventLog* log_ = nullptr;
    bool showing_ = false;
    bool rewarded_ = false;
    int shows_ = 0;
};

// The headless services with `ads` in place of their own SDK (which `ads` usually wraps).
inline engine::Services services_with(engine::HeadlessServices& s, engine::RewardedAds& ads) {
    return engine::Services{s.settings, s.preferences, s.files, s.http, s.device,
                            s.clock,    s.toasts,      ads,     s.log,  s.main_thread};
}

}  // namespace sim
