// engine/headless: a Clock that only moves when a test says so.
#pragma once

#include <cstdint>

#include "engine/platform/clock.h"

namespace engine {

class FakeClock final : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(const LocalDateTime& start) : now_(start) {}

    LocalDateTime now() override { return now_; }
    void set(const LocalDateTime& t) { now_ = t; }
    // With calendar carry; negative goes back, as a user changing the clock can.
    void advance(std::int64_t seconds) { now_ = add_seconds(now_, seconds); }

private:
    LocalDateTime now_{2024, 1, 1, 12, 0, 0};
};

}  // namespace engine
