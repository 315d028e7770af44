// engine/ui: the little UTF-8 handling text entry needs.
// Text kept by widgets is always valid UTF-8: input goes through append(), which drops
// malformed bytes and control characters, so counting and erasing can trust it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

// Bytes of the well-formed code point at the start of s; 0 when s is empty or starts with a
// malformed sequence (overlong forms and surrogates included).
std::size_t sequence_length(std::string_view s);

// Code points in valid text.
std::size_t count(std::string_view s);

// Removes the last code point of valid text (nothing when empty).
void pop_back(std::string& s);

// Appends the well-formed, printable code points of `in` to `out` while `out` holds fewer than
// `limit` code points (0: no limit). Returns how many were appended.
std::size_t append(std::string& out, std::string_view in, std::size_t limit = 0);

}  // namespace engine::utf8
