/*
 * Turns a raw request target into a checked Request, and ranking blocks into text and back.
 * parse_request cuts off the query, matches the path, then splits and decodes the parameters
 * before checking them; the first failed check ends the parse with a Bad request that carries the
 * reason. build_path escapes "-" so that split_params can give back the same values, and
 * build_ranking relies on clean_name to keep separators out of names for parse_ranking. No
 * function keeps state between calls.
 */
#include "protocol/protocol.h"

#include <array>
#include <charconv>

namespace protocol {
namespace {

// Takes both letter cases, though encode_segment writes upper case; -1 means not a hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails at i = 0, while
            // "%41" has size 3 and passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            // The loop's own step then moves past the second digit. Decoded bytes are not read
            // again, so "%2541" becomes "%41", not "A".
            i += 2;
        } else if (c == '+' && plus_is_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    // The caller guarantees i < s.size(). The lead byte gives the length n and the top bits of the
    // code point.
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) return 1;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        // Stray continuation bytes (0x80 to 0xBF) and lead bytes from 0xF8 up end here.
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. It refuses overlong forms: C0 AF
    // decodes to 0x2F, below 0x80. Surrogates and values past 0x10FFFF are refused as well.
    static constexpr std::array<std::uint32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C1 controls and the line and paragraph separators would break a label as badly as ASCII ones.
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029) return 0;
    return n;
}

Request bad(std::string why) {
    Request r;
    r.kind = RequestKind::Bad;
    r.why = std::move(why);
    return r;
}

// The parameters after `prefix`, checked to be exactly `count`.
std::optional<std::vector<std::string>> params_of(std::string_view path, std::string_view prefix,
                                                  std::size_t count, Request& failure) {
    // `path` must already be known to start with `prefix`. `failure` is written only when nullopt
    // is returned. Nothing after the prefix counts as one empty parameter, so with a count of 1 it
    // passes here and the device check refuses it.
    auto params = split_params(path.substr(prefix.size()));
    if (!params) {
        failure = bad("malformed percent-encoding");
        return std::nullopt;
    }
    if (params->size() != count) {
        failure = bad("expected " + std::to_string(count) + " parameters");
        return std::nullopt;
    }
    return params;
}

// Walks the pairs in whatever order they come. Unknown keys are ignored, but a bad escape in their
// value still fails the request. When a key repeats, the last one wins: "event=start&event=stop"
// leaves start false.
Request parse_track(std::string_view query) {
    std::optional<std::string> device;
    bool start = false;
    bool version_ok = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        // Without "=", the whole pair is the key and the value is empty. Keys are compared as
        // received, without decoding.
        const std::string_view key = pair.substr(0, eq);
        const auto value = decode_query_value(eq == std::string_view::npos ? std::string_view{}
                                                                           : pair.substr(eq + 1));
        if (!value) return bad("malformed query encoding");
        if (key == "account_id") {
            device = *value;
        } else if (key == "event") {
            start = *value == "start";
        } else if (key == "APIVersion") {
            version_ok = *value == "0.6.0";
        }
    }
    // Checked after the loop because the version may stand anywhere in the query. A missing event
    // is no error; start_event just stays false.
    if (!version_ok) return bad("unsupported APIVersion");
    if (!device || !valid_device_id(*device)) return bad("bad account_id");
    Request r;
    r.kind = RequestKind::Track;
    r.device = std::move(*device);
    r.start_event = start;
    return r;
}

}  // namespace

std::string encode_segment(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char ch : value) {
        // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15 below; 0xE6 becomes
        // "%E6".
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::optional<std::string> decode_segment(std::string_view segment) {
    // In a path "+" is an ordinary character; only query values read it as a space.
    return percent_decode(segment, false);
}

std::optional<std::string> decode_query_value(std::string_view value) {
    return percent_decode(value, true);
}

// For example, prefix "/p/" with "a-b" and "c" gives "/p/a%2Db-c". encode_segment leaves "-" as it
// is, so the escape has to be added here.
std::string build_path(std::string_view prefix, std::initializer_list<std::string_view> values) {
    std::string out(prefix);
    bool first = true;
    for (const std::string_view v : values) {
        if (!first) out.push_back('-');
        first = false;
        // A "-" inside a value must not read as a separator.
        for (const char c : encode_segment(v)) {
            if (c == '-') {
                out += "%2D";
            } else {
                out.push_back(c);
            }
        }
    }
    return out;
}

std::optional<std::vector<std::string>> split_params(std::string_view raw) {
    std::vector<std::string> out;
    while (true) {
        const std::size_t dash = raw.find('-');
        // Without a dash, substr takes all that is left. Empty parts are kept: "a--b" gives "a",
        // "" and "b". One part that does not decode discards the whole list.
        auto part = decode_segment(raw.substr(0, dash));
        if (!part) return std::nullopt;
        out.push_back(std::move(*part));
        if (dash == std::string_view::npos) break;
        raw.remove_prefix(dash + 1);
    }
    return out;
}

bool valid_device_id(std::string_view id) {
    if (id.empty() || id.size() > kMaxDeviceIdChars) return false;
    for (const char c : id) {
        const bool ok =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::int64_t> parse_decimal(std::string_view text, std::int64_t min,
                                          std::int64_t max) {
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading "-", so digits are checked first. Leading zeros pass:
    // "007" is 7.
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for 64 bits set ec, so overflow gives nullopt rather than a wrapped value.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::string clean_name(std::string_view name) {
    std::string out;
    std::size_t chars = 0;
    // The limit counts code points, not bytes, so a kept character is never cut in half. Dropped
    // bytes do not count.
    for (std::size_t i = 0; i < name.size() && chars < kMaxNameChars;) {
        const char c = name[i];
        if (c == ':' || c == '+' || c == '-') {
            ++i;
            continue;
        }
        const std::size_t n = utf8_length(name, i);
        if (n == 0 || (n == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F))) {
            // Drops one byte and tries again at the next, so valid text after a broken sequence is
            // kept.
            ++i;
            continue;
        }
        out.append(name.substr(i, n));
        ++chars;
        i += n;
    }
    // Trimming comes after the cut, because the cut may leave a space at the end. This way a
    // second cleaning changes nothing, which build_ranking depends on when it cleans names again.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return std::string(kNamelessPlayer);
    out.erase(0, first);
    // A character other than a space exists at this point, so the search cannot fail.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

Request parse_request(std::string_view target) {
    // Only the track path reads the query; for the others it is dropped, so "/healthz?x" is still
    // the health path.
    const std::size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query =
        q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);

    Request r;
    const auto starts = [&](std::string_view prefix) { return path.starts_with(prefix); };
    const auto no_params = [&](std::string_view prefix, RequestKind kind) {
        // Extra text after a known prefix is Bad with a reason, not NotFound.
        if (path.size() != prefix.size()) return bad("takes no parameters");
        Request ok;
        ok.kind = kind;
        return ok;
    };
    if (path == kHealthPath) {
        r.kind = RequestKind::Health;
        return r;
    }
    if (path == kTrackPath) return parse_track(query);
    // Each prefix ends in "/", so none is the start of another and these tests can stand in any
    // order.
    if (starts(kUpgradePath)) return no_params(kUpgradePath, RequestKind::Upgrade);
    if (starts(kNightRankingPath)) return no_params(kNightRankingPath, RequestKind::NightRanking);
    if (starts(kBossRankingPath)) return no_params(kBossRankingPath, RequestKind::BossRanking);

    if (starts(kInheritPath)) {
        auto p = params_of(path, kInheritPath, 1, r);
        // On failure params_of has already replaced r with the Bad request.
        if (!p) return r;
        if (!valid_device_id((*p)[0])) return bad("bad device id");
        r.kind = RequestKind::Inherit;
        r.device = std::move((*p)[0]);
        return r;
    }
    if (starts(kStorePath)) {
        auto p = params_of(path, kStorePath, 5, r);
        if (!p) return r;
        if (!valid_device_id((*p)[0])) return bad("bad device id");
        // Index 0 is the device, 1 to 4 are the values. The message counts from 1, so a failure at
        // i = 1 names parameter 2.
        for (std::size_t i = 1; i < 5; ++i) {
            const auto v = parse_decimal((*p)[i], 0, kMaxProgressValue);
            if (!v) return bad("parameter " + std::to_string(i + 1) + " is not a valid count");
            r.values.push_back(*v);
        }
        r.kind = RequestKind::Store;
        r.device = std::move((*p)[0]);
        return r;
    }
    // Both paths carry device, name and number; they differ in the number's range, which starts at
    // kMinNightRecord for nights and at 0 for damage.
    const bool night = starts(kNightPath);
    if (night || starts(kBossPath)) {
        auto p = params_of(path, night ? kNightPath : kBossPath, 3, r);
        if (!p) return r;
        if (!valid_device_id((*p)[0])) return bad("bad device id");
        const auto v = night ? parse_decimal((*p)[2], kMinNightRecord, kMaxNightRecord)
                             : parse_decimal((*p)[2], 0, kMaxBossDamage);
        if (!v) return bad(night ? "bad night number" : "bad boss damage");
        r.kind = night ? RequestKind::Night : RequestKind::Boss;
        r.device = std::move((*p)[0]);
        // A name never fails the request: one that cleans to nothing becomes kNamelessPlayer.
        r.name = clean_name((*p)[1]);
        r.values.push_back(*v);
        return r;
    }
    return r;  // NotFound
}

std::string build_ranking(const std::vector<std::vector<RankingLine>>& blocks) {
    std::string out;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The first block keeps its place even when empty: an empty block and then a:1 give
        // "+a:1", so the reader still finds a:1 in the second block.
        if (b > 0 && blocks[b].empty()) continue;
        if (b > 0) out.push_back('+');
        bool first = true;
        for (const RankingLine& line : blocks[b]) {
            if (!first) out.push_back('-');
            first = false;
            out += clean_name(line.name);
            out.push_back(':');
            // Values come from the server as numbers; anything else is dropped rather than
            // let through to break the text.
            for (const char c : line.value) {
                if (c >= '0' && c <= '9') out.push_back(c);
            }
        }
    }
    return out;
}

std::vector<std::vector<RankingLine>> parse_ranking(std::string_view text) {
    std::vector<std::vector<RankingLine>> blocks;
    // Text after a second "+" is ignored. Empty text still gives one block, without entries.
    for (int b = 0; b < 2; ++b) {
        const std::size_t plus = text.find('+');
        std::string_view block = text.substr(0, plus);
        std::vector<RankingLine> lines;
        while (!block.empty()) {
            const std::size_t dash = block.find('-');
            const std::string_view entry = block.substr(0, dash);
            // The first ":" splits the entry, so "a:1:2" has the value "1:2".
            const std::size_t colon = entry.find(':');
            lines.push_back(
                {std::string(entry.substr(0, colon)), colon == std::string_view::npos
                                                          ? std::string{}
                                                          : std::string(entry.substr(colon + 1))});
            if (dash == std::string_view::npos) break;
            // A trailing "-" leaves the block empty and ends the loop, so "a:1-" is one entry, not
            // two.
            block.remove_prefix(dash + 1);
        }
        blocks.push_back(std::move(lines));
        if (plus == std::string_view::npos) break;
        text.remove_prefix(plus + 1);
    }
    return blocks;
}

std::string format_progress(std::int64_t night, std::int64_t lq, std::int64_t level,
                            std::int64_t exp_level) {
    // Values must not be negative, since a minus sign would read as another separator; 3, 120, 5
    // and 2 give "3-120-5-2".
    return std::to_string(night) + "-" + std::to_string(lq) + "-" + std::to_string(level) + "-" +
           std::to_string(exp_level);
}

}  // namespace protocol
