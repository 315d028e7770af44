// Seconds to ticks of the fixed-step timeline, at the edges of what a float can say.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/time/game_time.h"

namespace {

using engine::GameTicks;
using engine::kMaxTicks;
using engine::to_ticks;

TEST(GameTime, SecondsToTicksRoundSaturateAndReadNaNAsZero) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double seconds;
        GameTicks ticks;
    };
    // The rows make a tick one microsecond: 4e-7 s is 0.4 of a tick and rounds to 0, while 6e-7 s
    // is 0.6 and rounds to 1. 0.1f widens to about 0.1000000015, or 100,000.0015 ticks, which
    // rounding brings back to 100,000. The rows at 2.3e12 and 2.31e12 s bracket kMaxTicks between
    // 2.3e18 and 2.31e18 ticks.
    const Case cases[] = {
        {"zero", 0.0, 0},
        {"negative", -1.0, 0},
        {"minus infinity", -kInf, 0},
        {"NaN", std::nan(""), 0},
        {"a tenth", 0.1, 100'000},
        {"under half a tick", 4e-7, 0},
        {"over half a tick", 6e-7, 1},
        {"a float's 0.1 s", static_cast<double>(0.1f), 100'000},
        {"a million years is too long", 3.2e13, kMaxTicks},
        {"just inside", 2.3e12, 2'300'000'000'000'000'000},
        {"just outside", 2.31e12, kMaxTicks},
        {"1e38", 1e38, kMaxTicks},
        {"the largest float", static_cast<double>(FLT_MAX), kMaxTicks},
        {"the largest double", DBL_MAX, kMaxTicks},
        {"infinity", kInf, kMaxTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_ticks(c.seconds), c.ticks);
    }
}

}  // namespace
