// server: the command line of vantorel-server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http_server.h"

namespace server {

inline constexpr std::string_view kDefaultDb = "sqlite:vantorel-server.db";

struct Options {
    ServerConfig server;
    // "memory:", "sqlite:PATH" or "postgresql://..."; an SQLite file in the working directory
    // unless one is named.
    std::string db = std::string(kDefaultDb);
    bool upgrade = false;
    UploadLimit upload;
    bool help = false;
};

// nullopt with `error` set (one line, naming the option) for anything it cannot take.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// `vantorel-server dau ...`: the arguments after "dau".
struct DauOptions {
    std::string db = std::string(kDefaultDb);
    std::string date;  // "yyyy-MM-dd"; empty for the server's local date
};
std::optional<DauOptions> parse_dau_options(const std::vector<std::string>& args,
                                            std::string& error);

// A real calendar date written as "yyyy-MM-dd".
bool valid_date(const std::string& text);

extern const char* const kUsage;

}  // namespace server
