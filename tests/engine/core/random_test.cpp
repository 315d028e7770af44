/*
 * Draws from engine::Random under fixed seeds, so each run sees the same numbers, and checks
 * repeatability and the bounds of both range overloads.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

namespace {

TEST(Random, SameSeedSameSequence) {
    engine::Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.next_u32();
        EXPECT_EQ(x, b.next_u32());
        // The |= does not short-circuit, so c advances once per pass and stays level with a and b.
        differs |= x != c.next_u32();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangeIsHalfOpen) {
    struct Case { int min, max; };
    for (Case c : {Case{0, 3}, Case{-2, 2}, Case{5, 6}}) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        engine::Random r(1);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // All draws were inside the bounds, so a full count means each value came up: [-2, 2) must
        // give -2, -1, 0 and 1.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
    }
}

TEST(Random, EmptyIntegerRangeGivesMin) {
    engine::Random r(1);
    EXPECT_EQ(r.range(4, 4), 4);
    // Reversed bounds count as empty too.
    EXPECT_EQ(r.range(4, 1), 4);
}

TEST(Random, FloatRangeIsClosedAndInside) {
    engine::Random r(3);
    // Each starts at the opposite bound, so the draws must pull it across.
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = r.range(-1.0f, 1.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
}

}  // namespace
