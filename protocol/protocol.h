// protocol: what the game and its server agree on, and nothing else: the request paths, the
// checks every parameter must pass, the cleaning of player names, and the ranking text.
//
// Paths carry their parameters joined by "-", each percent-encoded as a path segment, so a
// raw path is split at "-" before anything is decoded: a "-" inside a value arrives as %2D
// and stays part of it. Replies are plain text; "Error" is what the game's client reports
// for a failed request, so no reply built here is ever exactly that.
// Dependencies: the standard library only (no game or engine code).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

inline constexpr std::string_view kStorePath = "/vantorelstore/";
inline constexpr std::string_view kUpgradePath = "/vantorelupgrade/";
inline constexpr std::string_view kInheritPath = "/vantorelinherit/";
inline constexpr std::string_view kNightPath = "/vantorelnight/";
inline constexpr std::string_view kBossPath = "/vantorelbossreducehp/";
inline constexpr std::string_view kNightRankingPath = "/vantorelnightranking/";
inline constexpr std::string_view kBossRankingPath = "/vantorelbossranking/";
inline constexpr std::string_view kTrackPath = "/logstores/dau/track";
inline constexpr std::string_view kHealthPath = "/healthz";

// Shown for a player who never entered a name (or whose name cleaned to nothing).
inline constexpr std::string_view kNamelessPlayer = "无名修士";
// Longer names are cut (at a character boundary) so one entry cannot crowd a panel.
inline constexpr std::size_t kMaxNameChars = 24;
inline constexpr std::size_t kMaxDeviceIdChars = 64;

// Ranges the server accepts. Progress values are read back by the game as 32-bit integers.
inline constexpr std::int64_t kMaxProgressValue = 2147483647;
inline constexpr std::int64_t kMinNightRecord = 1;
inline constexpr std::int64_t kMaxNightRecord = 2147483647;
inline constexpr std::int64_t kMaxBossDamage = INT64_MAX;

// --- paths ----------------------------------------------------------------------------------

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) becomes %XX.
std::string encode_segment(std::string_view value);
// nullopt for a "%" not followed by two hex digits.
std::optional<std::string> decode_segment(std::string_view segment);
// prefix + the encoded values joined by "-".
std::string build_path(std::string_view prefix, std::initializer_list<std::string_view> values);
// Splits at "-" first, then decodes each part; nullopt when a part does not decode. An empty
// text is one empty parameter.
std::optional<std::vector<std::string>> split_params(std::string_view raw);

// Query text ("+" is a space, %XX a byte); nullopt for a bad escape.
std::optional<std::string> decode_query_value(std::string_view value);

// --- parameters -----------------------------------------------------------------------------

// 1-64 characters of [0-9A-Za-z_].
bool valid_device_id(std::string_view id);
// Plain decimal digits only (no sign, no spaces), within [min, max]; nullopt otherwise.
std::optional<std::int64_t> parse_decimal(std::string_view text, std::int64_t min,
                                          std::int64_t max);
// Removes what would break the ranking text (":", "+", "-"), control characters and bytes
// that are not UTF-8, trims spaces and cuts to kMaxNameChars; empty becomes kNamelessPlayer.
std::string clean_name(std::string_view name);

// --- requests -------------------------------------------------------------------------------

enum class RequestKind {
    Store,
    Upgrade,
    Inherit,
    Night,
    Boss,
    NightRanking,
    BossRanking,
    Track,
    Health,
    NotFound,  // no such path
    Bad,       // a known path with parameters that do not pass
};

struct Request {
    RequestKind kind = RequestKind::NotFound;
    std::string device;
    std::string name;                  // cleaned; Night and Boss
    std::vector<std::int64_t> values;  // Store: 4 values; Night: night; Boss: damage
    bool start_event = false;          // Track: the event is "start"
    std::string why;                   // Bad: which check failed, for the reply text
};

// target: the request target as received (path and optional query).
Request parse_request(std::string_view target);

// --- ranking text ---------------------------------------------------------------------------

struct RankingLine {
    std::string name;
    std::string value;
    bool operator==(const RankingLine&) const = default;
};

// Blocks joined by "+", entries by "-", "name:value". Names are cleaned again, so the text
// is sound whatever the caller passes; empty blocks after the first are left out.
std::string build_ranking(const std::vector<std::vector<RankingLine>>& blocks);
// The game's reading: at most the first two blocks; an entry without ":" is a name with an
// empty value; an empty block has no entries.
std::vector<std::vector<RankingLine>> parse_ranking(std::string_view text);

// --- hand-over ------------------------------------------------------------------------------

// The four progress values joined by "-".
std::string format_progress(std::int64_t night, std::int64_t lq, std::int64_t level,
                            std::int64_t exp_level);

}  // namespace protocol
