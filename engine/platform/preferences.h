// engine/platform: persistent key-value store of 32-bit ints and UTF-8 strings.
// Shaped like a mobile preference store. A key holds one type at a time; setting it with
// the other type replaces it. Reading a key that is absent or holds the other type gives
// the empty value (0 or ""), never an error. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::int32_t get_int(std::string_view key) const = 0;
    virtual std::string get_string(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const = 0;

    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual void clear() = 0;
};

}  // namespace engine
