/*
 * Checks decoding, length, prefix and pop_back on ASCII, multi-byte and malformed text. Bad bytes
 * become one replacement character each, so every function has a defined answer for any of the
 * inputs here.
 */
#include <gtest/gtest.h>

#include "engine/core/utf8.h"

namespace {

namespace u = engine::utf8;

TEST(Utf8, DecodesAndRoundTrips) {
    struct Case {
        const char* text;
        std::vector<char32_t> cps;
    };
    const Case cases[] = {
        {"", {}},
        {"abc", {'a', 'b', 'c'}},
        {"天亮了！", {0x5929, 0x4EAE, 0x4E86, 0xFF01}},
        {"\xF0\x9F\x97\xA1", {0x1F5E1}},
        {"\xE5\xA4", {u::kReplacement, u::kReplacement}},         // truncated
        {"\xC0\xAF", {u::kReplacement, u::kReplacement}},         // overlong
        {"\xED\xA0\x80", {u::kReplacement, u::kReplacement, u::kReplacement}},  // surrogate
        {"a\xFFz", {'a', u::kReplacement, 'z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(u::decode(c.text), c.cps);
        // Length agrees with decode on bad input too: the two bytes of the truncated case count as
        // 2.
        EXPECT_EQ(u::length(c.text), c.cps.size());
        std::string back;
        for (char32_t cp : c.cps) u::append(back, cp);
        // Malformed bytes come back as encoded replacement characters, so the code points are
        // compared and not the bytes.
        EXPECT_EQ(u::decode(back), c.cps);
    }
}

TEST(Utf8, PrefixCountsCharactersNotBytes) {
    EXPECT_EQ(engine::utf8::prefix("灵泉ab", 0), "");
    EXPECT_EQ(engine::utf8::prefix("灵泉ab", 1), "灵");
    // Two three-byte characters and one ASCII letter: 3 characters, 7 bytes.
    EXPECT_EQ(engine::utf8::prefix("灵泉ab", 3), "灵泉a");
    // A count past the end gives the whole string.
    EXPECT_EQ(engine::utf8::prefix("灵泉ab", 9), "灵泉ab");
}

TEST(Utf8, PopBackRemovesAWholeCharacter) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"", ""}, {"a", ""}, {"修仙", "修"}, {"ab剑", "ab"}, {"x\xF0\x9F\x97\xA1", "x"},
        {"a\x80", "a"},  // a stray continuation byte goes alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string s = c.before;
        u::pop_back(s);
        EXPECT_EQ(s, c.after);
    }
}

}  // namespace
