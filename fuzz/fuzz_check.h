// fuzz: what every fuzz target shares. A target calls the game's own reader on the bytes and
// then checks, with require(), what must hold for any input; a failed check aborts, so
// libFuzzer keeps the input as a crash like any sanitizer report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/log.h"

namespace fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Keeps no lines (a recording log would grow with every input), only whether an error came.
class CountingLog final : public engine::Log {
public:
    void info(std::string_view) override {}
    void error(std::string_view) override { ++errors; }
    int errors = 0;
};

}  // namespace fuzz
