/*
 * Turns argument lists into option structs for the server and for its dau command. Both parsers
 * walk the list the same way: split_option separates the name from an inline value, take_value
 * fetches the next argument if there was none, then the value is checked and stored. The first bad
 * argument ends the parse with `error` set, and an option given twice keeps its last value.
 * parse_int checks the whole numbers, including ports and the parts of a date.
 */
#include "server/options.h"

#include <charconv>
#include <utility>

namespace server {

const char* const kUsage =
    "usage: vantorel-server [--db memory:|sqlite:PATH|postgresql://...] [--listen ADDR:PORT]\n"
    "                       [--threads N] [--store-threads N] [--upgrade 0|1]\n"
    "                       [--read-timeout SECONDS]\n"
    "                       [--max-connections N] [--upload-rate N] [--upload-burst N]\n"
    "       vantorel-server dau [--db sqlite:PATH|postgresql://...] [--date yyyy-MM-dd]\n"
    "--db defaults to sqlite:vantorel-server.db (in the working directory).\n";

namespace {

// The whole text must be a number within the inclusive range. std::from_chars skips no leading
// space and takes no plus sign, so " 8", "+8" and "8x" give nullopt, as does a number too large
// for long.
std::optional<long> parse_int(const std::string& text, long min, long max) {
    long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < min ||
        v > max) {
        return std::nullopt;
    }
    return v;
}

// Touches `config` only after both host and port have parsed, so a refused text leaves it as it
// was.
bool parse_listen(const std::string& text, ServerConfig& config) {
    // "[::1]:8700" for IPv6, "127.0.0.1:8700" otherwise.
    std::size_t colon = text.rfind(':');
    // The last colon is the one before the port, as an IPv6 host has colons of its own. Refusing
    // position 0 also means `host` has a first character to look at below.
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[') {
        // At least one character must stand between the brackets: "[]" is refused, "[::1]" becomes
        // "::1".
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    // Port 0 is accepted, and the upper bound makes the cast to unsigned short lossless.
    const auto port = parse_int(text.substr(colon + 1), 0, 65535);
    if (!port) return false;
    config.address = host;
    config.port = static_cast<unsigned short>(*port);
    return true;
}

// "--name=value" or "--name" (its value, if any, in the next argument).
std::pair<std::string, std::optional<std::string>> split_option(const std::string& arg) {
    // Cuts at the first '=' only, so a database URI with "?name=value" in it keeps its own equals
    // signs.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
        return {arg.substr(0, eq), arg.substr(eq + 1)};
    }
    return {arg, std::nullopt};
}

// `i` is a reference: taking the next argument moves the caller's loop past it. An inline value
// wins, even an empty one as in "--db=", because the optional is then set.
bool take_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                std::optional<std::string>& value, std::string& error) {
    if (value) return true;
    if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

}  // namespace

bool valid_date(const std::string& text) {
    // The fixed length and dashes make the substr positions below valid. A sign cannot pass for a
    // digit: parse_int refuses "+1", and "-1" is below each minimum.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto y = parse_int(text.substr(0, 4), 1, 9999);
    const auto m = parse_int(text.substr(5, 2), 1, 12);
    const auto d = parse_int(text.substr(8, 2), 1, 31);
    if (!y || !m || !d) return false;
    // February has its leap year length here; the return below takes the 29th back in other years.
    // So 2024-02-29 and 2000-02-29 pass, and 1900-02-29 fails.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
    return *d <= kDays[*m - 1] && (*m != 2 || *d <= 28 || leap);
}

std::optional<DauOptions> parse_dau_options(const std::vector<std::string>& args,
                                            std::string& error) {
    DauOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto [name, value] = split_option(args[i]);
        if (name != "--db" && name != "--date") {
            error = "dau: unknown option " + name;
            return std::nullopt;
        }
        if (!take_value(args, i, name, value, error)) {
            // take_value knows nothing of the command, so its message gets the prefix here.
            error = "dau: " + error;
            return std::nullopt;
        }
        if (name == "--date") {
            if (!valid_date(*value)) {
                error = "dau: --date: expected a date as yyyy-MM-dd";
                return std::nullopt;
            }
            o.date = *value;
        } else {
            // A memory store would always count 0: only a database can answer.
            if (!value->starts_with("sqlite:") && !value->starts_with("postgresql://") &&
                !value->starts_with("postgres://")) {
                error = "dau: --db: expected sqlite:PATH or postgresql://...";
                return std::nullopt;
            }
            o.db = *value;
        }
    }
    return o;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto [name, value] = split_option(args[i]);
        // Handled before take_value because help needs no value. Parsing goes on, so a bad option
        // after --help still makes the call fail.
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        // Past this point `value` is set, so the branches below dereference it without a check.
        if (!take_value(args, i, name, value, error)) return std::nullopt;
        // Returns nullopt itself, so a branch can set the error and leave parse_options in one
        // statement.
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
        } else if (name == "--store-threads") {
            const auto n = parse_int(*value, 1, 1024);
            if (!n) return fail("expected a number from 1 to 1024");
            o.server.store_threads = static_cast<int>(*n);
        } else if (name == "--upgrade") {
            if (*value != "0" && *value != "1") return fail("expected 0 or 1");
            o.upgrade = *value == "1";
        } else if (name == "--read-timeout") {
            double s = 0;
            const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), s);
            // Written as !(s > 0) because from_chars also reads "nan", for which s <= 0 would be
            // false. "inf" is caught by the upper bound.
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
            // Starts at 1, unlike the rate: a RateLimiter bucket capped below one token could
            // never pay for a request.
            const auto n = parse_int(*value, 1, 100000);
            if (!n) return fail("expected a number from 1 to 100000");
            o.upload.burst = static_cast<double>(*n);
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace server
