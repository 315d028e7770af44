/*
 * Reads saved progress through one table that gives each key its kind and bounds. saved_int and
 * saved_text look up the row and pass it to read, which returns a usable value plus a reason when
 * the stored one was not taken as it stands. check_saved_values runs the same read over the whole
 * table and logs those reasons, so the log and the game agree on what a value becomes. The named
 * getters at the end are shorthands for single keys.
 */
#include "game/core/saved_values.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "game/core/network_service.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"

namespace game {
namespace {

using K = SavedKind;

// Rows without bounds are texts, for which lo and hi are not looked at. A new key needs a row
// here, or its reads give 0 or "".
constexpr SavedKey kKeys[] = {
    {keys::kNightLevel, K::Count, 0, kMaxNightLevel},
    {keys::kLQ, K::Count, 0, INT_MAX},
    {keys::kPlayerLevel, K::Count, 0, kMaxPlayerLevel},
    {keys::kGlobalExpSpeedLevel, K::Count, 0, kMaxExpSpeedLevel},
    {keys::kNetWorkDate, K::Date},
    {keys::kNetWorkDateTalent, K::Date},
    {keys::kQDNums, K::Count, 0, kDailyDraws},
    {keys::kLocalTime, K::Time},
    {keys::kIsHitDisplay, K::Switch, 0, 1},
    {keys::kEndlessSurviveTime, K::Count, 0, kMaxEndlessMinutes},
    {keys::kBossReduceHp, K::Number},
    {keys::kPlayerName, K::Name},
    {keys::kTalentQDNums, K::Count, 0, kDailyDraws},
    {keys::kIsSoundEffect, K::Switch, 0, 1},
    {keys::kIsSparklingWhite, K::Switch, 0, 1},
    {keys::kIsFiveExp, K::Switch, 0, 1},
    {keys::kIsScreenShake, K::Switch, 0, 1},
    {keys::kTextSize, K::Switch, 100, 150},
    {keys::kIsColourSafe, K::Switch, 0, 1},
    {keys::kIsFlashLimit, K::Switch, 0, 1},
};

bool is_int(SavedKind k) {
    return k == K::Count || k == K::Switch;
}

bool well_formed(SavedKind kind, const std::string& text) {
    switch (kind) {
        case K::Date:
            return parse_date(text).has_value();
        case K::Time:
            // The fixed day only fills the date fields; whether the time is valid depends on the
            // text alone.
            return parse_time_of_day(text, engine::LocalDateTime{2000, 1, 1, 0, 0, 0}).has_value();
        case K::Number: {
            std::int64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars may stop early or overflow, so all three tests count: "12a" leaves `end`
            // short of the text's end, a number beyond int64 sets `ec`, and "-5" parses but fails
            // v >= 0.
            return ec == std::errc{} && end == text.data() + text.size() && v >= 0;
        }
        default:
            return true;
    }
}

const char* shape(SavedKind kind) {
    switch (kind) {
        case K::Date:
            return "a yyyy-MM-dd date";
        case K::Time:
            return "an HH:mm:ss time";
        case K::Number:
            return "a whole number >= 0";
        default:
            return "a string";
    }
}

// What a read of `row` gives, and, when that is not the stored value as it stands, why (for
// the log: it never holds the value).
struct Reading {
    int number = 0;
    std::string text;
    std::string why;
};

Reading read(const engine::Preferences& prefs, const SavedKey& row) {
    Reading r;
    // An absent key gives 0 and "" with no reason, so a first launch logs nothing.
    if (!prefs.has(row.key)) return r;
    // Both types are read whatever the row's kind, because comparing the two results is how a
    // value of the wrong type is noticed.
    const int v = prefs.get_int(row.key);
    std::string s = prefs.get_string(row.key);
    // A key holds one type: a non-empty string reads 0 as an int, a non-zero int "" as a string.
    if (is_int(row.kind)) {
        const std::string range = std::to_string(row.lo) + ".." + std::to_string(row.hi);
        // A stored integer 0 comes with an empty string and passes on to the range test; only a
        // non-empty string marks the wrong type.
        if (v == 0 && !s.empty()) {
            r.why = "holds a string where an integer belongs; read as absent (0)";
        } else if (v < row.lo || v > row.hi) {
            // With bounds 0..5 a count of 9 reads as 5 and -2 as 0. A switch is not moved to a
            // bound: a text size of 175 reads as 0, not 150.
            r.number = row.kind == K::Count ? std::clamp(v, row.lo, row.hi) : 0;
            r.why = "is out of range " + range + "; read as " +
                    (row.kind == K::Count ? std::to_string(r.number) : "absent (0)");
        } else {
            r.number = v;
        }
        return r;
    }
    // An integer 0 under a text key cannot be told from an empty string here, so it goes on to the
    // shape test.
    if (s.empty() && v != 0) {
        r.why = "holds an integer where a string belongs; read as absent (\"\")";
    } else if (!well_formed(row.kind, s)) {
        r.why = std::string("is not ") + shape(row.kind) + "; read as absent (\"\")";
    } else {
        r.text = std::move(s);
    }
    return r;
}

}  // namespace

std::span<const SavedKey> saved_keys() {
    return kKeys;
}

// The pointer leads into the constant table and stays valid for the whole process.
const SavedKey* saved_key(std::string_view key) {
    for (const SavedKey& row : kKeys) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

int saved_int(const engine::Preferences& prefs, std::string_view key) {
    const SavedKey* row = saved_key(key);
    // An unknown key or one that holds text gives 0 without touching the store.
    return row && is_int(row->kind) ? read(prefs, *row).number : 0;
}

std::string saved_text(const engine::Preferences& prefs, std::string_view key) {
    const SavedKey* row = saved_key(key);
    return row && !is_int(row->kind) ? read(prefs, *row).text : std::string{};
}

int check_saved_values(const engine::Preferences& prefs, engine::Log& log) {
    int named = 0;
    for (const SavedKey& row : kKeys) {
        const Reading r = read(prefs, row);
        // An empty reason means the key is absent or its value was used unchanged.
        if (r.why.empty()) continue;
        log.error("preferences: \"" + std::string(row.key) + "\" " + r.why);
        ++named;
    }
    return named;
}

int saved_night_level(const engine::Preferences& prefs) {
    return saved_int(prefs, keys::kNightLevel);
}

int saved_spirit_energy(const engine::Preferences& prefs) {
    return saved_int(prefs, keys::kLQ);
}

int saved_player_level(const engine::Preferences& prefs) {
    return saved_int(prefs, keys::kPlayerLevel);
}

int saved_exp_speed_level(const engine::Preferences& prefs) {
    return saved_int(prefs, keys::kGlobalExpSpeedLevel);
}

// The caller picks the counter; the 0..5 range comes from that key's row, not from this function.
int saved_daily_count(const engine::Preferences& prefs, std::string_view key) {
    return saved_int(prefs, key);
}

int saved_endless_minutes(const engine::Preferences& prefs) {
    return saved_int(prefs, keys::kEndlessSurviveTime);
}

}  // namespace game
