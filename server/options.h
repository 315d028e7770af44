// server: the command line of vantorel-server.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/http_server.h"

namespace server {

struct Options {
    ServerConfig server;
    std::string db;  // "memory:", "sqlite:PATH" or "postgresql://..."
    bool upgrade = false;
    UploadLimit upload;
    bool help = false;
};

// nullopt with `error` set (one line, naming the option) for anything it cannot take.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace server
