/*
 * Holds int and string values by key and converts the whole map to and from JSON text. Both
 * setters go through one private set(), which compares before it writes, so the returned bool
 * tells a caller whether anything needs saving. Decoding rebuilds a map through those same setters
 * and encoding walks values(), so a map whose keys and strings are valid UTF-8 survives the round
 * trip unchanged. Nothing here locks or touches the disk.
 */
#include "engine/platform/preference_map.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

std::int32_t PreferenceMap::get_int(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // get_if gives null when the key holds the other type, so a stored string "7" reads as 0 and
    // is not converted.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : 0;
}

std::string PreferenceMap::get_string(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string{};
}

bool PreferenceMap::has(std::string_view key) const { return values_.find(key) != values_.end(); }

bool PreferenceMap::set_int(std::string_view key, std::int32_t value) { return set(key, value); }

bool PreferenceMap::set_string(std::string_view key, std::string_view value) {
    return set(key, std::string(value));
}

bool PreferenceMap::set(std::string_view key, PreferenceValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    // Variants compare their type first, so int 1 over string "1" counts as a change and replaces
    // it.
    if (it->second == value) return false;
    it->second = std::move(value);
    return true;
}

bool PreferenceMap::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

bool PreferenceMap::clear() {
    if (values_.empty()) return false;
    values_.clear();
    return true;
}

std::string encode_preferences(const PreferenceMap& map) {
    // nlohmann's object is a std::map, so keys come out sorted.
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : map.values()) {
        std::visit([&root, &key = key](const auto& v) { root[key] = v; }, value);
    }
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<PreferenceMap> decode_preferences(std::string_view text, std::string& why,
                                                std::vector<std::string>* unreadable) {
    // With exceptions off, a syntax error comes back as a discarded value, and the parser's own
    // message, which may quote the text, is never seen.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        why = "not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    PreferenceMap map;
    for (const auto& [key, value] : root.items()) {
        if (value.is_string()) {
            map.set_string(key, value.get_ref<const std::string&>());
            continue;
        }
        // Compared as integers: a double would round 2147483648 into range.
        const bool in_range =
            (value.is_number_unsigned() &&
             value.get<std::uint64_t>() <=
                 static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) ||
            (value.is_number_integer() && !value.is_number_unsigned() &&
             value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
             value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
        // The range is already checked, so reading an unsigned value as int64 loses nothing;
        // 2147483647 is stored, 2147483648 is reported.
        if (in_range) {
            map.set_int(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
        } else if (unreadable) {
            unreadable->push_back(key);
        }
    }
    return map;
}

}  // namespace engine
