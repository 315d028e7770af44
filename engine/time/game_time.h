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

constexpr GameTicks to_ticks(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<GameTicks>(seconds * kTicksPerSecond + 0.5);
}
constexpr double to_seconds(GameTicks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace engine
