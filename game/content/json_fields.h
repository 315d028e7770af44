// game/content: walks one JSON object of a content file, keeping the first fault with the
// path of its field ("enemies.json: enemies[2].speed: missing"), so bad content names itself.
// The content readers add their own typed getters on top.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/field_range.h"

namespace game {

// A whole content file as one JSON object; nullopt with `why` when it is not one: what the
// reader met (a syntax error and where, a number beyond a double's range) or "not a JSON
// object".
inline std::optional<nlohmann::json> parse_object(const std::string& text, std::string& why) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        why = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    return root;
}

// A field's path with every index dropped ("weapons[3].num[0]" -> "weapons[].num[]"): the
// key of its row in a file's range table.
inline std::string field_pattern(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] != '[') continue;
        while (i + 1 < path.size() && path[i + 1] != ']') ++i;
    }
    return out;
}

class JsonFields {
public:
    // `ranges` holds a row for every number this reader takes (docs/content.md).
    JsonFields(const nlohmann::json& j, std::string path, std::string& error,
               std::span<const engine::FieldRange> ranges = {})
        : j_(j), path_(std::move(path)), error_(error), ranges_(ranges) {}

    bool ok() const { return error_.empty(); }
    std::string field(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    // Keeps the first fault only; always false, so a reader can `return fail(...)`.
    bool fail(std::string_view key, std::string_view what) {
        if (error_.empty()) error_ = field(key) + ": " + std::string(what);
        return false;
    }
    const nlohmann::json* get(std::string_view key, bool required = true) {
        auto it = j_.find(std::string(key));
        if (it == j_.end()) {
            if (required) fail(key, "missing");
            return nullptr;
        }
        return &*it;
    }
    std::string text(std::string_view key, bool required = true) {
        const nlohmann::json* v = get(key, required);
        if (!v) return {};
        if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
            fail(key, "must be a non-empty string");
            return {};
        }
        return v->get<std::string>();
    }

    // `v` (a JSON number) read as a double and checked against the row of field(key),
    // before anything is cast, sized or looped from it; nullopt with the fault noted.
    std::optional<double> ranged(std::string_view key, const nlohmann::json& v) {
        const double d = v.get<double>();
        const engine::FieldRange* row = engine::find_range(ranges_, field_pattern(field(key)));
        if (!row) {
            fail(key, "has no range in the loader's table");
            return std::nullopt;
        }
        if (auto why = engine::range_fault(*row, d)) {
            fail(key, *why);
            return std::nullopt;
        }
        return d;
    }

protected:
    const nlohmann::json& j_;
    std::string path_;
    std::string& error_;
    std::span<const engine::FieldRange> ranges_;
};

}  // namespace game
