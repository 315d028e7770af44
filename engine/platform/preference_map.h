// engine/platform: the in-memory state behind every Preferences implementation, and its
// JSON form on disk (one object, keys sorted, values JSON integers or strings).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PreferenceValue = std::variant<std::int32_t, std::string>;

class PreferenceMap {
public:
    std::int32_t get_int(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    bool has(std::string_view key) const;

    // Each returns whether the map changed.
    bool set_int(std::string_view key, std::int32_t value);
    bool set_string(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    bool clear();

    const std::map<std::string, PreferenceValue, std::less<>>& values() const { return values_; }

private:
    bool set(std::string_view key, PreferenceValue value);
    std::map<std::string, PreferenceValue, std::less<>> values_;
};

// Bytes that are not valid UTF-8 are written as U+FFFD rather than failing the save.
std::string encode_preferences(const PreferenceMap& map);
// nullopt if text is not a JSON object; why then says what is wrong, without quoting any
// value. A member the store cannot hold (true, 1.5, 1e300, null, a list, an integer beyond
// 32 bits) is left out and its key added to `unreadable`: one bad value never costs the rest.
std::optional<PreferenceMap> decode_preferences(std::string_view text, std::string& why,
                                                std::vector<std::string>* unreadable = nullptr);

}  // namespace engine
