// engine/platform: short text messages over the screen, one at a time, in order.
// ToastQueue is the backend-neutral model a drawing backend shows: it counts real time, so
// toasts go on while the game is paused. Android shows its own toasts and needs no queue.
// Depends on engine/time/game_time.h (header only) for RealSeconds.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time/game_time.h"

namespace engine {

enum class ToastLength { Short, Long };

inline constexpr RealSeconds kShortToastDuration{2.0f};
inline constexpr RealSeconds kLongToastDuration{3.5f};

RealSeconds toast_duration(ToastLength length);

class Toasts {
public:
    virtual ~Toasts() = default;
    // Returns at once; the text shows after those already queued.
    virtual void show(std::string_view text, ToastLength length) = 0;
};

// Main thread only.
class ToastQueue final : public Toasts {
public:
    void show(std::string_view text, ToastLength length) override {
        push(std::string(text), length);
    }
    void push(std::string text, ToastLength length);

    // Time left over when a toast ends counts towards the next one, so a long frame does not
    // stretch the sequence.
    void advance(RealSeconds dt);

    // The toast on screen now; the view is valid until the next advance().
    std::optional<std::string_view> current() const;
    // Seconds the current toast has been shown (0 when none), for fading.
    RealSeconds current_elapsed() const;
    // Including the current one.
    std::size_t size() const { return queue_.size(); }

private:
    struct Entry {
        std::string text;
        double duration = 0.0;
    };
    std::deque<Entry> queue_;
    double elapsed_ = 0.0;  // of the front entry; double so thousands of frames do not drift
};

}  // namespace engine
