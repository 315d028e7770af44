// game/frontend: the first-run defaults of saved progress, which the main screen applies each
// time it is entered.
//
// Dependencies: the keys of game/core; engine/platform preferences and toasts.
// Limitations: callers read and write the store directly with the keys; there are no typed
// accessors and no cache.
#pragma once

#include <string_view>

#include "engine/platform/preferences.h"
#include "engine/platform/toasts.h"
#include "game/core/saved_keys.h"

namespace game::keys {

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
