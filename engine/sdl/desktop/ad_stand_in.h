// engine/sdl/desktop: what the desktop shows instead of a rewarded video: a full-screen card
// with a five-second countdown, then a close button. This is the state and the input rules
// only, in reference-canvas pixels and real time, so they run without a window; drawing is
// in ad_overlay.h. A view always runs to the end before it can be closed, so every view that
// closes has rewarded. Taps act on release, like a button: press and release on the same
// target. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/time/game_time.h"

namespace engine {

struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
    constexpr Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class AdStandIn {
public:
    static constexpr float kCountdownSeconds = 5.0f;
    // Layout on the 1080 x 1920 canvas.
    static constexpr CanvasRect kVideoArea{40.0f, 620.0f, 1000.0f, 680.0f};
    static constexpr CanvasRect kCloseButton{812.0f, 72.0f, 208.0f, 104.0f};

    enum class Phase { Hidden, Countdown, Closable };

    // Receives Started, Clicked, Ended, Reward and Closed as they happen.
    using Emit = std::function<void(AdEventKind kind, const std::string& placement)>;

    explicit AdStandIn(Emit emit) : emit_(std::move(emit)) {}

    // Begins a view (Started); false, and nothing raised, when one is already showing.
    bool open(std::string placement);
    // Real time: ads count down while the game is paused. At zero: Ended, then Reward.
    void advance(RealSeconds dt);

    // Pointer positions in canvas pixels. Each returns whether the stand-in took the event
    // (the game must not see it): every event while open, and the release that ends a press
    // begun while open.
    bool pointer_down(Vec2 at);
    bool pointer_move(Vec2 at);
    bool pointer_up(Vec2 at);
    // Esc or the Android back key: closes once the countdown is over; taken while open.
    bool back();

    Phase phase() const { return phase_; }
    bool is_open() const { return phase_ != Phase::Hidden; }
    // 5, 4, 3, 2, 1 while counting down (whole seconds left, rounded up); 0 otherwise.
    int seconds_left() const;
    // 0 at the start of a view, 1 once the countdown is over.
    float progress() const;
    // The close button is held down (drawn pressed).
    bool close_held() const { return press_ == Target::Close && kCloseButton.contains(last_); }

private:
    enum class Target { None, Close, Video };

    Target target_at(Vec2 at) const;
    void close();
    void raise(AdEventKind kind) { emit_(kind, placement_); }

    Emit emit_;
    Phase phase_ = Phase::Hidden;
    std::string placement_;
    double remaining_ = 0.0;
    bool clicked_ = false;
    bool pressing_ = false;  // a press that began while open has not been released yet
    Target press_ = Target::None;
    Vec2 last_{};
};

}  // namespace engine
