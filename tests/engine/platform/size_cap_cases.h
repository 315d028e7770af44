// The files a one-mebibyte cap on a JSON file must tell apart: one exactly at the cap, read;
// one a byte over, and a link to /dev/zero, which has no end, both refused.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/atomic_file.h"

namespace engine::test {

struct SizeCapCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    bool read;
};

// `head` opens a JSON object; the file completes it with one long string field, so what is
// read is valid and only its size is wrong.
inline std::vector<SizeCapCase> mebibyte_cap_cases(const std::string& head) {
    auto write_padded = [head](std::size_t size) {
        return [head, size](const std::filesystem::path& path) {
            const std::string tail = "\"}";
            const std::string text =
                head + std::string(size - head.size() - tail.size(), 'x') + tail;
            ASSERT_FALSE(write_file_atomic(path, text));
        };
    };
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return {
        {"exactly 1 MiB", write_padded(kMiB), true},
        {"one byte more", write_padded(kMiB + 1), false},
        {"a link to /dev/zero",
         [](const std::filesystem::path& path) {
             std::filesystem::create_symlink("/dev/zero", path);
         },
         false},
    };
}

}  // namespace engine::test
