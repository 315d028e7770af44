/*
 * Wraps the SDK's listener so that the playing and rewarded flags follow its events before the
 * game's own listener hears of them.
 */
#include "ad_watch.h"

#include <utility>

#include "event_log.h"
#include "game/ads/reward_ad_script.h"

namespace sim {

void AdWatch::set_listener(engine::AdListener listener) {
    sdk_.set_listener([this, inner = std::move(listener)](const engine::AdEvent& e) {
        switch (e.kind) {
            case engine::AdEventKind::Reward:
                rewarded_ = true;
                break;
            case engine::AdEventKind::PlayFailed:
                showing_ = false;
                break;
            case engine::AdEventKind::Closed:
                // Logged before the broker pays, so the log reads video, then what it bought.
                if (log_) log_->ad(game::RewardAdScript::index, rewarded_);
                showing_ = false;
                rewarded_ = false;
                break;
            default:
                break;
        }
        // Passed on last, so a listener that asks showing() on Closed gets false, and one that
        // calls show() keeps the flags it sets.
        if (inner) inner(e);
    });
}

void AdWatch::show(std::string_view placement) {
    ++shows_;
    // Set before the SDK call, so a failure reported during that call is not overwritten.
    showing_ = true;
    rewarded_ = false;
    sdk_.show(placement);
}

}  // namespace sim
