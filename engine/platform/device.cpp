/*
 * Checks, creates and stores the id that stands for this device. load_or_make_device_id ties the
 * parts together: a stored id that passes the check is returned, otherwise a random one is written
 * through Files and returned.
 */
#include "engine/platform/device.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/platform/files.h"

namespace engine {

// Uppercase hex digits fail, so a stored id containing them is replaced.
bool is_valid_device_id(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string make_random_device_id() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id(32, '0');
    // Each of the 32 digits is drawn separately and carries 4 bits, 128 in all.
    for (char& c : id) c = kHex[digit(source)];
    return id;
}

std::string load_or_make_device_id(Files& files) {
    if (std::optional<std::string> stored = files.read_text(kDeviceIdFileName)) {
        // Tolerate a hand-edited file with a trailing newline.
        std::string_view id = *stored;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) {
            id.remove_suffix(1);
        }
        if (is_valid_device_id(id)) return std::string(id);
    }
    std::string id = make_random_device_id();
    (void)files.write_text(kDeviceIdFileName, id);
    return id;
}

}  // namespace engine
