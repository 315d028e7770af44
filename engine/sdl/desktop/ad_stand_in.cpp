#include "engine/sdl/desktop/ad_stand_in.h"

#include <cmath>
#include <utility>

namespace engine {

bool AdStandIn::open(std::string placement) {
    if (is_open()) return false;
    placement_ = std::move(placement);
    phase_ = Phase::Countdown;
    remaining_ = kCountdownSeconds;
    clicked_ = false;
    press_ = Target::None;
    raise(AdEventKind::Started);
    return true;
}

void AdStandIn::advance(RealSeconds dt) {
    // NaN fails this too.
    if (phase_ != Phase::Countdown || !(dt.value > 0.0f)) return;
    remaining_ -= dt.value;
    if (remaining_ > 0.0) return;
    remaining_ = 0.0;
    phase_ = Phase::Closable;
    raise(AdEventKind::Ended);
    raise(AdEventKind::Reward);
}

int AdStandIn::seconds_left() const {
    if (phase_ != Phase::Countdown) return 0;
    return static_cast<int>(std::ceil(remaining_));
}

float AdStandIn::progress() const {
    if (phase_ == Phase::Hidden) return 0.0f;
    return static_cast<float>(1.0 - remaining_ / kCountdownSeconds);
}

AdStandIn::Target AdStandIn::target_at(Vec2 at) const {
    // The button does not exist before the countdown is over, so its corner is just backdrop.
    if (phase_ == Phase::Closable && kCloseButton.contains(at)) return Target::Close;
    if (kVideoArea.contains(at)) return Target::Video;
    return Target::None;
}

bool AdStandIn::pointer_down(Vec2 at) {
    if (!is_open()) return false;
    pressing_ = true;
    press_ = target_at(at);
    last_ = at;
    return true;
}

bool AdStandIn::pointer_move(Vec2 at) {
    if (!is_open()) return pressing_;
    last_ = at;
    return true;
}

bool AdStandIn::pointer_up(Vec2 at) {
    if (!is_open()) {
        // The release of a press that closed the view (or began before Esc closed it).
        bool taken = pressing_;
        pressing_ = false;
        return taken;
    }
    const Target pressed = press_;
    press_ = Target::None;
    pressing_ = false;
    last_ = at;
    if (pressed == Target::None || target_at(at) != pressed) return true;
    if (pressed == Target::Close) {
        close();
    } else if (!clicked_) {
        // The SDK reports the advertiser's page opening once per view.
        clicked_ = true;
        raise(AdEventKind::Clicked);
    }
    return true;
}

bool AdStandIn::back() {
    if (!is_open()) return false;
    if (phase_ == Phase::Closable) close();
    return true;
}

void AdStandIn::close() {
    // State first: whoever hears Closed may open the next view at once.
    std::string placement = std::move(placement_);
    placement_.clear();
    phase_ = Phase::Hidden;
    press_ = Target::None;
    emit_(AdEventKind::Closed, placement);
}

}  // namespace engine
