// game/frontend: everything the game remembers between launches, apart from the talent file.
//
// Purpose: the sixteen preference keys as constants, so no caller misspells one, and the
// first-run defaults the main screen applies each time it is entered.
// Dependencies: engine/platform preferences and toasts only.
// Limitations: callers read and write the store directly with these keys; there are no typed
// accessors and no cache. An absent int reads 0, an absent string "".
#pragma once

#include <string_view>

#include "engine/platform/preferences.h"
#include "engine/platform/toasts.h"

namespace game::keys {

inline constexpr std::string_view kNightLevel = "NightLevel";    // int
inline constexpr std::string_view kLQ = "LQ";                    // int, spirit energy
inline constexpr std::string_view kPlayerLevel = "PlayerLevel";  // int
inline constexpr std::string_view kGlobalExpSpeedLevel = "GlobalExpSpeedLevel";  // int
inline constexpr std::string_view kNetWorkDate = "NetWorkDate";                  // "yyyy-MM-dd"
inline constexpr std::string_view kNetWorkDateTalent = "NetWorkDateTalent";      // "yyyy-MM-dd"
inline constexpr std::string_view kQDNums = "QDNums";                            // int, 0..5
inline constexpr std::string_view kLocalTime = "LocalTime";                      // "HH:mm:ss"
inline constexpr std::string_view kIsHitDisplay = "IsHitDisplay";                // int, 0 = shown
inline constexpr std::string_view kEndlessSurviveTime = "EndlessSurviveTime";    // int, minutes
inline constexpr std::string_view kBossReduceHp = "BossReduceHp";                // string, int64
inline constexpr std::string_view kPlayerName = "PlayerName";                    // string
inline constexpr std::string_view kTalentQDNums = "TalentQDNums";                // int, 0..5
inline constexpr std::string_view kIsSoundEffect = "IsSoundEffect";              // int, 0 = on
inline constexpr std::string_view kIsSparklingWhite = "IsSparklingWhite";        // int, 0 = flash
inline constexpr std::string_view kIsFiveExp = "IsFiveExp";                      // int, 1 = on

inline constexpr std::string_view kFirstGiftToast =
    "村子筹集了1000灵气送给了你，可到“修行”界面升级";

// Writes each absent key's first-run value, in this order; a present key is never changed.
// The gift toast shows only when this call writes "LQ".
inline void apply_first_run_defaults(engine::Preferences& prefs, engine::Toasts& toasts) {
    auto set_int = [&prefs](std::string_view key, int value) {
        if (prefs.has(key)) return false;
        prefs.set_int(key, value);
        return true;
    };
    auto set_string = [&prefs](std::string_view key, std::string_view value) {
        if (!prefs.has(key)) prefs.set_string(key, value);
    };
    set_int(kNightLevel, 0);
    if (set_int(kLQ, 1000)) toasts.show(kFirstGiftToast, engine::ToastLength::Long);
    set_int(kGlobalExpSpeedLevel, 0);
    set_int(kPlayerLevel, 5);
    set_string(kNetWorkDate, "2023-01-01");
    set_string(kNetWorkDateTalent, "2023-01-01");
    set_int(kQDNums, 5);
    set_string(kLocalTime, "00:00:00");
    set_int(kIsHitDisplay, 0);
    set_int(kEndlessSurviveTime, 5);
    set_string(kBossReduceHp, "0");
}

}  // namespace game::keys
