/*
 * Builds the settings in layers: the struct's defaults, then the JSON file, then environment
 * variables, so the last usable source wins. One table, kFields, ties a setting's JSON key and
 * variable name to a reader for each; the file pass searches it by key and the environment pass
 * walks it. Readers write their target only on success, so a refused value leaves the earlier
 * layer standing. Problems are logged by file, field or variable name without the value, and
 * loading carries on.
 */
#include "engine/platform/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/field_range.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

using nlohmann::json;

// Reading a field either takes the value or reports it unusable and leaves the default.
// Neither path ever shows the value: several fields are secrets.
struct Field {
    const char* key;
    const char* env;
    // Returns false to refuse the value, and must then leave s as it was, because the log line
    // says the default is used. A plain function pointer is enough, as the lambdas in the table
    // capture nothing.
    bool (*from_json)(const json& value, Settings& s);
    // Never gets empty text, which read_env_fields skips. After false, the value from the file or
    // the default stays.
    bool (*from_env)(const std::string& text, Settings& s);
};

bool take_string(const json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// The settings' numbers. Time-outs: a millisecond is the least curl tells from "wait forever";
// past ten minutes to connect or an hour for a request the player has long given up.
constexpr FieldRange kRanges[] = {
    {"http_connect_timeout_s", 0.001, 600},
    {"http_timeout_s", 0.001, 3600},
};

// Precondition: key has a row in kRanges, because the lookup result is dereferenced at once.
bool in_range(const char* key, double v) {
    return !range_fault(*find_range(kRanges, key), v).has_value();
}

// Whole JSON numbers are accepted too, so 5 reads as 5.0, but the string "5" is refused.
bool take_seconds(const json& value, const char* key, double& out) {
    if (!value.is_number()) return false;
    double v = value.get<double>();
    if (!in_range(key, v)) return false;
    out = v;
    return true;
}

bool take_string_list(const json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    // Collected aside first, so a list such as ["a", 7] is refused whole and out keeps its old
    // contents.
    std::vector<std::string> list;
    for (const json& item : value) {
        if (!item.is_string()) return false;
        list.push_back(item.get<std::string>());
    }
    out = std::move(list);
    return true;
}

bool parse_seconds(const std::string& text, const char* key, double& out) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The whole text must be the number: "5s" parses as 5 but stops at the s, so ptr differs from
    // end and it is refused. from_chars skips no leading space either, so " 5" fails.
    if (ec != std::errc{} || ptr != end || !in_range(key, v)) return false;
    out = v;
    return true;
}

// Splits at commas, trims spaces and drops empty items, so "a, b,," gives a and b.
std::vector<std::string> split_list(std::string_view text) {
    std::vector<std::string> list;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) list.emplace_back(item);
        // The last item has no comma after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return list;
}

// The environment pass applies and reports rows in this order. A new setting needs a row here, and
// one in kRanges as well if it uses the seconds readers.
const Field kFields[] = {
    {"server_url", "VANTOREL_SERVER_URL",
     [](const json& v, Settings& s) { return take_string(v, s.server_url); },
     [](const std::string& t, Settings& s) {
         s.server_url = t;
         return true;
     }},
    {"log_url", "VANTOREL_LOG_URL",
     [](const json& v, Settings& s) { return take_string(v, s.log_url); },
     [](const std::string& t, Settings& s) {
         s.log_url = t;
         return true;
     }},
    {"ad_app_id", "VANTOREL_AD_APP_ID",
     [](const json& v, Settings& s) { return take_string(v, s.ad_app_id); },
     [](const std::string& t, Settings& s) {
         s.ad_app_id = t;
         return true;
     }},
    {"ad_key", "VANTOREL_AD_KEY",
     [](const json& v, Settings& s) { return take_string(v, s.ad_key); },
     [](const std::string& t, Settings& s) {
         s.ad_key = t;
         return true;
     }},
    {"ad_reward_ids", "VANTOREL_AD_REWARD_IDS",
     [](const json& v, Settings& s) { return take_string_list(v, s.ad_reward_ids); },
     [](const std::string& t, Settings& s) {
         // Cannot fail, so text holding only commas and spaces replaces the file's list with an
         // empty one.
         s.ad_reward_ids = split_list(t);
         return true;
     }},
    {"http_connect_timeout_s", "VANTOREL_HTTP_CONNECT_TIMEOUT",
     [](const json& v, Settings& s) {
         return take_seconds(v, "http_connect_timeout_s", s.http_timeouts.connect_seconds);
     },
     [](const std::string& t, Settings& s) {
         return parse_seconds(t, "http_connect_timeout_s", s.http_timeouts.connect_seconds);
     }},
    {"http_timeout_s", "VANTOREL_HTTP_TIMEOUT",
     [](const json& v, Settings& s) {
         return take_seconds(v, "http_timeout_s", s.http_timeouts.total_seconds);
     },
     [](const std::string& t, Settings& s) {
         return parse_seconds(t, "http_timeout_s", s.http_timeouts.total_seconds);
     }},
    {"font_path", "VANTOREL_FONT_PATH",
     [](const json& v, Settings& s) { return take_string(v, s.font_path); },
     [](const std::string& t, Settings& s) {
         s.font_path = t;
         return true;
     }},
};

const Field* find_field(std::string_view key) {
    for (const Field& f : kFields) {
        if (key == f.key) return &f;
    }
    return nullptr;
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += ", ";
        out += '"' + n + '"';
    }
    return out;
}

// Parses text; on a syntax error says where, by byte and by the field being read.
std::optional<json> parse_json(const std::string& text, std::string& why) {
    // Declared outside the try block so that both handlers can still name the field after the
    // parse has been given up.
    std::string last_key;
    json::parser_callback_t track = [&last_key](int depth, json::parse_event_t event,
                                                json& parsed) {
        // Depth 1 means a member of the root object. In {"ad_key": {"x": 1}} the key x arrives at
        // depth 2 and is passed over, so the name reported stays ad_key.
        if (depth == 1 && event == json::parse_event_t::key && parsed.is_string()) {
            last_key = parsed.get<std::string>();
        }
        // Returning false would drop the element from the parsed result.
        return true;
    };
    try {
        return json::parse(text, track);
    } catch (const json::parse_error& e) {
        // e.what() can quote the text around the error, which may be a secret.
        why = "not valid JSON (byte " + std::to_string(e.byte);
        // The fault may lie in this field's value or in what follows it, before the next key was
        // read. The name is empty if parsing failed before the first key.
        if (!last_key.empty()) why += ", in or after field \"" + last_key + "\"";
        why += ")";
        return std::nullopt;
    } catch (const json::out_of_range&) {
        // A number such as 1e400: the parser has nowhere to keep it and gives up on the file.
        why = "a number too large to read";
        if (!last_key.empty()) why += " (in field \"" + last_key + "\")";
        return std::nullopt;
    }
}

void read_file_fields(const std::filesystem::path& path, Log& log, Settings& s) {
    std::error_code ec;
    std::optional<std::string> text = read_file(path, ec, kMaxSettingsFileBytes);
    const std::string where = "settings: " + path.string() + ": ";
    if (!text) {
        if (ec == std::errc::no_such_file_or_directory) {
            // Running without a file is normal, hence info and not error.
            log.info(where + "no such file; using defaults");
        } else if (ec == std::errc::file_too_large) {
            // The figure in this text is kMaxSettingsFileBytes, 1 << 20 = 1048576 bytes; change
            // the two together.
            log.error(where + "larger than 1 MiB; using defaults");
        } else {
            log.error(where + "cannot read (" + ec.message() + "); using defaults");
        }
        return;
    }
    std::string why;
    std::optional<json> root = parse_json(*text, why);
    if (!root) {
        log.error(where + why + "; using defaults");
        return;
    }
    if (!root->is_object()) {
        log.error(where + "not a JSON object; using defaults");
        return;
    }
    // Names are gathered first, so a file yields at most one line for bad fields and one for
    // unknown ones.
    std::vector<std::string> bad;
    std::vector<std::string> unknown;
    for (const auto& [key, value] : root->items()) {
        // Good fields take effect as they are met, so a bad one does not undo them. A known field
        // set to null is skipped silently and keeps its default.
        const Field* field = find_field(key);
        if (!field) {
            unknown.push_back(key);
        } else if (!value.is_null() && !field->from_json(value, s)) {
            bad.push_back(key);
        }
    }
    if (!bad.empty()) {
        log.error(where + "wrong type or value for " + quoted_list(bad) +
                  "; their defaults are used");
    }
    // Most likely a misspelt field, so say so, but it breaks nothing.
    if (!unknown.empty()) log.info(where + "unknown fields ignored: " + quoted_list(unknown));
}

void read_env_fields(const EnvLookup& env, Log& log, Settings& s) {
    // An empty std::function turns the environment pass off; calling it would throw.
    if (!env) return;
    for (const Field& f : kFields) {
        std::optional<std::string> text = env(f.env);
        // A variable that is set but empty counts as unset, so it cannot blank a value the file
        // gave.
        if (!text || text->empty()) continue;
        if (!f.from_env(*text, s)) {
            log.error(std::string("settings: ") + f.env + " is not usable for \"" + f.key +
                      "\"; ignored");
        }
    }
}

// Runs after both passes, since either may have set the URL. "host//" becomes "host", and "/"
// becomes empty.
void drop_trailing_slashes(std::string& url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
}

std::string masked(const std::string& secret) {
    return secret.empty() ? "(empty)" : "(set, hidden)";
}

}  // namespace

std::optional<std::string> system_env(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable gives a null pointer, from which a std::string must not be built.
    if (!value) return std::nullopt;
    return std::string(value);
}

Settings load_settings(const std::filesystem::path& path, Log& log, const EnvLookup& env) {
    Settings s;
    // The file must come before the environment, or it would overwrite the overrides.
    read_file_fields(path, log, s);
    read_env_fields(env, log, s);
    // Request paths are appended straight to these, and they start with '/'.
    drop_trailing_slashes(s.server_url);
    drop_trailing_slashes(s.log_url);
    return s;
}

std::string describe(const Settings& s) {
    std::ostringstream out;
    out << "server_url = " << (s.server_url.empty() ? "(empty)" : s.server_url) << '\n';
    out << "log_url = " << (s.log_url.empty() ? "(empty)" : s.log_url) << '\n';
    out << "ad_app_id = " << masked(s.ad_app_id) << '\n';
    out << "ad_key = " << masked(s.ad_key) << '\n';
    out << "ad_reward_ids = " << s.ad_reward_ids.size() << " (hidden)\n";
    out << "http_connect_timeout_s = " << s.http_timeouts.connect_seconds << '\n';
    out << "http_timeout_s = " << s.http_timeouts.total_seconds << '\n';
    out << "font_path = " << (s.font_path.empty() ? "(backend default)" : s.font_path) << '\n';
    return out.str();
}

}  // namespace engine
