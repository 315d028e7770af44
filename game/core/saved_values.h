// game/core: saved progress read within the range each key can hold.
//
// Purpose: the store is outside input (an edited file, a bad hand-over). A negative or huge
// level would make a price of 0 or less, so buying would add spirit energy; a negative night
// would make a negative spring reward and slip past the "night 0" gate; a huge cultivation
// level overflows the stat factors to infinity. Every reader of these keys goes through here.
// Dependencies: engine/platform preferences; the keys.
// Limitations: reads only; writers store what they computed from clamped reads, so a value
// out of range is never written back unless it was there already.
#pragma once

#include <climits>
#include <string_view>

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

int saved_night_level(const engine::Preferences& prefs);        // 0..kMaxNightLevel
int saved_spirit_energy(const engine::Preferences& prefs);      // 0..INT_MAX
int saved_player_level(const engine::Preferences& prefs);       // 0..kMaxPlayerLevel
int saved_exp_speed_level(const engine::Preferences& prefs);    // 0..kMaxExpSpeedLevel
int saved_daily_count(const engine::Preferences& prefs, std::string_view key);  // 0..5
int saved_endless_minutes(const engine::Preferences& prefs);    // 0..kMaxEndlessMinutes

}  // namespace game
