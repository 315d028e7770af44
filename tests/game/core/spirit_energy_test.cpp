// Spirit energy never wraps around: every change stops at the ends of the stored range.
#include "game/core/spirit_energy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/headless/memory_preferences.h"

namespace {

TEST(SpiritEnergy, ChangesSaturateInsteadOfWrapping) {
    using L32 = std::numeric_limits<std::int32_t>;
    using L64 = std::numeric_limits<std::int64_t>;
    struct Case {
        std::int32_t saved;
        std::int64_t amount;
        std::int32_t after;
    };
    // With 10 left below the top, adding 100 stops at the maximum. Adding the largest 64-bit
    // amount to 5 would overflow even a 64-bit sum, so widening alone is not enough. A negative
    // balance is valid and is not raised to zero first: -50 + 80 = 30.
    const Case cases[] = {
        {1000, 150, 1150},
        {1000, -300, 700},
        {L32::max() - 10, 100, L32::max()},
        {L32::max(), L32::max(), L32::max()},
        {L32::min() + 10, -100, L32::min()},
        {5, L64::max(), L32::max()},
        {5, L64::min(), L32::min()},
        {-50, 80, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved) + " + " + std::to_string(c.amount));
        engine::MemoryPreferences prefs;
        prefs.set_int("LQ", c.saved);
        // Both the returned total and the stored one must be the clamped value.
        EXPECT_EQ(game::add_spirit_energy(prefs, c.amount), c.after);
        EXPECT_EQ(prefs.get_int("LQ"), c.after);
    }
}

}  // namespace
