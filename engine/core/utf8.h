// engine/core: UTF-8 decoding for text layout and editing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at text[i] and advances i; malformed bytes give U+FFFD and move on
// by one byte, so no input can stall a loop.
char32_t next(std::string_view text, std::size_t& i);
std::vector<char32_t> decode(std::string_view text);
void append(std::string& out, char32_t cp);
std::size_t length(std::string_view text);  // in code points
// Removes the last code point (a whole multi-byte character).
void pop_back(std::string& text);
// The first n code points of text (all of it when shorter): what a typed-out text shows.
std::string prefix(std::string_view text, std::size_t n);

}  // namespace engine::utf8
