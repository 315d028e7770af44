// engine/platform: deployment settings, read once at start-up (format: docs/settings.md).
// One JSON file plus environment overrides (VANTOREL_*). Nothing here fails: a missing file
// gives the defaults; a malformed file or a wrong-typed field gives the defaults for what
// could not be read, with one logged error naming the file and the fields. The ad app id,
// ad key and ad reward ids are secrets: they never reach the log, and describe() masks them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/http.h"

namespace engine {

class Log;

inline constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8700";
// A settings file is a few hundred bytes; a larger one is refused unread, as a broken one is.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

struct Settings {
    std::string server_url = kDefaultServerUrl;  // game server base, no trailing '/'
    std::string log_url;                         // log service base; empty: no usage ping
    std::string ad_app_id;                       // secret
    std::string ad_key;                          // secret
    std::vector<std::string> ad_reward_ids;      // secret; rewarded-video placement ids
    HttpTimeouts http_timeouts;                  // 5 s to connect, 10 s in all
    std::string font_path;                       // empty: the backend's own font
};

// getenv-shaped, but injectable so tests never depend on the real environment.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> system_env(const std::string& name);

Settings load_settings(const std::filesystem::path& path, Log& log,
                       const EnvLookup& env = system_env);

// One "name = value" line per field, secrets shown only as set or empty.
std::string describe(const Settings& settings);

}  // namespace engine
