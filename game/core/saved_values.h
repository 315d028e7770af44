// game/core: saved progress read within the range each key can hold.
//
// Purpose: the store is outside input (an edited file, a bad hand-over). A negative or huge
// level would make a price of 0 or less, so buying would add spirit energy; a negative night
// would make a negative spring reward and slip past the "night 0" gate; a huge cultivation
// level overflows the stat factors to infinity. Every key has a row in kSavedKeys saying what
// it holds and what a read makes of a value outside that: counts and levels are clamped (the
// nearest value the player could have reached keeps the most progress), switches and texts
// read as absent (a switch of 7 or a malformed date says nothing about what was chosen).
// docs/preferences.md lists the rows.
// Dependencies: engine/platform preferences and log; the keys.
// Limitations: reads only; writers store what they computed from clamped reads, so a value
// out of range is never written back unless it was there already.
#pragma once

#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/log.h"
#include "engine/platform/preferences.h"
#include "game/core/run_statics.h"

namespace game {

// Upper bounds that no player reaches by playing, and below which nothing overflows: at
// cultivation 400 each stat level is 100, 1.15^100 x 100 about 1.2e8, inside an int.
inline constexpr int kMaxPlayerLevel = 400;
inline constexpr int kMaxExpSpeedLevel = 15;
inline constexpr int kDailyDraws = 5;  // spring drinks and ad talent draws a day
// Best endless minutes, the size of an ad talent bag: past a few hours of play the bag is
// only longer, and a corrupt value must not roll millions of talents.
inline constexpr int kMaxEndlessMinutes = 600;

enum class SavedKind {
    Count,   // int, clamped into lo..hi
    Switch,  // int, lo..hi, anything else reads as absent (0)
    Date,    // "yyyy-MM-dd", else absent ("")
    Time,    // "HH:mm:ss", else absent
    Number,  // decimal digits of an int64 >= 0, else absent
    Name,    // any string
};

struct SavedKey {
    std::string_view key;
    SavedKind kind;
    int lo = 0;
    int hi = 0;
};

// Every key of saved_keys.h, once.
std::span<const SavedKey> saved_keys();
// The row of `key`, or nullptr for a key that is not the game's.
const SavedKey* saved_key(std::string_view key);

// An int key as its row says to read it: absent, the other type or (for a switch) out of
// range give 0; a count out of range gives the nearest bound.
int saved_int(const engine::Preferences& prefs, std::string_view key);
// A string key: "" when absent, the other type or malformed.
std::string saved_text(const engine::Preferences& prefs, std::string_view key);

// At start-up: one log line for every key whose stored value its reads will not use as it
// stands (clamped or read as absent), naming the key and what is read instead, never the
// value. Writes nothing: the other keys stay as they are. Returns how many keys were named.
int check_saved_values(const engine::Preferences& prefs, engine::Log& log);

int saved_night_level(const engine::Preferences& prefs);        // 0..kMaxNightLevel
int saved_spirit_energy(const engine::Preferences& prefs);      // 0..INT_MAX
int saved_player_level(const engine::Preferences& prefs);       // 0..kMaxPlayerLevel
int saved_exp_speed_level(const engine::Preferences& prefs);    // 0..kMaxExpSpeedLevel
int saved_daily_count(const engine::Preferences& prefs, std::string_view key);  // 0..5
int saved_endless_minutes(const engine::Preferences& prefs);    // 0..kMaxEndlessMinutes

}  // namespace game
