/*
 * Validates, counts and erases UTF-8 by code point. append() copies only sequences that
 * sequence_length() accepts and that do not decode to a control character, which is why count()
 * and pop_back() can go by continuation bytes alone.
 */
#include "engine/ui/utf8.h"

#include <cstdint>

namespace engine::utf8 {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// n must come from sequence_length(s), as nothing is checked here. Bytes C3 A9 give (0x03 << 6) |
// 0x29 = U+00E9.
char32_t decode(std::string_view s, std::size_t n) {
    auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    switch (n) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
        case 3: return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        default:
            return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) |
                   (b(3) & 0x3Fu);
    }
}

// Includes tab and newline, so pasted lines run together.
bool control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::size_t sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    const auto c0 = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c0 < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        n = 2;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        n = 3;
        if (c0 == 0xE0) lo = 0xA0;  // overlong
        if (c0 == 0xED) hi = 0x9F;  // surrogates
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        n = 4;
        if (c0 == 0xF0) lo = 0x90;  // overlong
        if (c0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // Must precede the read of s[1]. A code point cut off at the end of the input counts as
    // malformed.
    if (s.size() < n) return 0;
    const auto c1 = static_cast<unsigned char>(s[1]);
    if (c1 < lo || c1 > hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (!continuation(static_cast<unsigned char>(s[i]))) return 0;
    }
    return n;
}

std::size_t count(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        // Each code point has exactly one byte that is not a continuation, its first.
        if (!continuation(static_cast<unsigned char>(c))) ++n;
    }
    return n;
}

void pop_back(std::string& s) {
    while (!s.empty() && continuation(static_cast<unsigned char>(s.back()))) s.pop_back();
    // The loop stripped the continuation bytes; this takes the lead byte. E2 82 AC loses AC, 82,
    // then E2.
    if (!s.empty()) s.pop_back();
}

std::size_t append(std::string& out, std::string_view in, std::size_t limit) {
    std::size_t have = count(out);
    std::size_t added = 0;
    while (!in.empty() && (limit == 0 || have < limit)) {
        const std::size_t n = sequence_length(in);
        if (n == 0) {
            in.remove_prefix(1);  // malformed byte: skip it and resynchronise
            continue;
        }
        if (!control(decode(in, n))) {
            out.append(in.substr(0, n));
            // Only kept code points use up the limit; dropped ones do not.
            ++have;
            ++added;
        }
        in.remove_prefix(n);
    }
    return added;
}

}  // namespace engine::utf8
