#include "server/options.h"

#include <charconv>

namespace server {

const char* const kUsage =
    "usage: vantorel-server --db memory:|sqlite:PATH|postgresql://... [--listen ADDR:PORT]\n"
    "                       [--threads N] [--upgrade 0|1] [--read-timeout SECONDS]\n"
    "                       [--max-connections N] [--upload-rate N] [--upload-burst N]\n";

namespace {

std::optional<long> parse_int(const std::string& text, long min, long max) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < min ||
        v > max) {
        return std::nullopt;
    }
    return v;
}

bool parse_listen(const std::string& text, ServerConfig& config) {
    // "[::1]:8700" for IPv6, "127.0.0.1:8700" otherwise.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    const auto port = parse_int(text.substr(colon + 1), 0, 65535);
    if (!port) return false;
    config.address = host;
    config.port = static_cast<unsigned short>(*port);
    return true;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        const auto fail = [&](const std::string& what) {
            error = name + ": " + what;
            return std::nullopt;
        };
        if (name == "--listen") {
            if (!parse_listen(*value, o.server)) return fail("expected ADDR:PORT");
        } else if (name == "--db") {
            if (*value != "memory:" && !value->starts_with("sqlite:") &&
                !value->starts_with("postgresql://") && !value->starts_with("postgres://")) {
                return fail("expected memory:, sqlite:PATH or postgresql://...");
            }
            o.db = *value;
        } else if (name == "--threads") {
            const auto n = parse_int(*value, 1, 256);
            if (!n) return fail("expected a number from 1 to 256");
            o.server.threads = static_cast<int>(*n);
        } else if (name == "--upgrade") {
            if (*value != "0" && *value != "1") return fail("expected 0 or 1");
            o.upgrade = *value == "1";
        } else if (name == "--read-timeout") {
            double s = 0;
            const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), s);
            if (ec != std::errc{} || end != value->data() + value->size() || !(s > 0) || s > 3600) {
                return fail("expected seconds, more than 0 and at most 3600");
            }
            o.server.read_timeout_seconds = s;
        } else if (name == "--max-connections") {
            const auto n = parse_int(*value, 1, 100000);
            if (!n) return fail("expected a number from 1 to 100000");
            o.server.max_connections = static_cast<int>(*n);
        } else if (name == "--upload-rate") {
            const auto n = parse_int(*value, 0, 100000);
            if (!n) return fail("expected uploads per second, 0 (no limit) to 100000");
            o.upload.rate = static_cast<double>(*n);
        } else if (name == "--upload-burst") {
            const auto n = parse_int(*value, 1, 100000);
            if (!n) return fail("expected a number from 1 to 100000");
            o.upload.burst = static_cast<double>(*n);
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    if (!o.help && o.db.empty()) {
        error = "--db is required (memory:, sqlite:PATH or postgresql://...)";
        return std::nullopt;
    }
    return o;
}

}  // namespace server
