#include "game/core/saved_values.h"

#include <algorithm>

#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"

namespace game {
namespace {

int clamped(const engine::Preferences& prefs, std::string_view key, int most) {
    return std::clamp(prefs.get_int(key), 0, most);
}

}  // namespace

int saved_night_level(const engine::Preferences& prefs) {
    return clamped(prefs, keys::kNightLevel, kMaxNightLevel);
}

int saved_spirit_energy(const engine::Preferences& prefs) {
    return clamped(prefs, keys::kLQ, INT_MAX);
}

int saved_player_level(const engine::Preferences& prefs) {
    return clamped(prefs, keys::kPlayerLevel, kMaxPlayerLevel);
}

int saved_exp_speed_level(const engine::Preferences& prefs) {
    return clamped(prefs, keys::kGlobalExpSpeedLevel, kMaxExpSpeedLevel);
}

int saved_daily_count(const engine::Preferences& prefs, std::string_view key) {
    return clamped(prefs, key, kDailyDraws);
}

int saved_endless_minutes(const engine::Preferences& prefs) {
    return clamped(prefs, keys::kEndlessSurviveTime, kMaxEndlessMinutes);
}

}  // namespace game
