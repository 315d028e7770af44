// engine/time: game time and real time as distinct types.
// Game time advances only with fixed steps (and stops at time scale 0); real time runs
// regardless and is for presentation that must go on while paused (toasts, ad countdown).
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

template <class Tag>
struct Seconds {
    float value = 0.0f;

    constexpr Seconds() = default;
    constexpr explicit Seconds(float v) : value(v) {}

    constexpr Seconds operator+(Seconds o) const { return Seconds{value + o.value}; }
    constexpr Seconds operator-(Seconds o) const { return Seconds{value - o.value}; }
    constexpr Seconds operator*(float s) const { return Seconds{value * s}; }
    constexpr Seconds& operator+=(Seconds o) { value += o.value; return *this; }
    constexpr Seconds& operator-=(Seconds o) { value -= o.value; return *this; }
    constexpr auto operator<=>(const Seconds&) const = default;
};

struct GameTag {};
struct RealTag {};
using GameSeconds = Seconds<GameTag>;  // scaled by the time scale
using RealSeconds = Seconds<RealTag>;  // wall-clock, never scaled

// Game time on the fixed-step timeline, in whole microseconds so sums of waits never drift.
using GameTicks = std::int64_t;
constexpr GameTicks kTicksPerSecond = 1'000'000;
constexpr GameTicks kFixedStepTicks = 20'000;
constexpr float kFixedStep = 0.02f;
// The longest span a time converts to, about 73,000 years: longer ones saturate here, so a
// wait that long never comes due, and any time on the timeline plus it still fits.
constexpr GameTicks kMaxTicks = GameTicks{1} << 61;

// Rounds to the nearest tick. Negative times and NaN give 0; a time too long for the
// timeline gives kMaxTicks (converting it as it is would be undefined).
constexpr GameTicks to_ticks(double seconds) {
    if (!(seconds > 0.0)) return 0;
    const double ticks = seconds * kTicksPerSecond + 0.5;
    if (ticks >= static_cast<double>(kMaxTicks)) return kMaxTicks;
    return static_cast<GameTicks>(ticks);
}
constexpr double to_seconds(GameTicks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace engine
