// game/core: the date service of the main screen, and the daily limits it feeds.
//
// Purpose: NetworkService hands today's local date ("yyyy-MM-dd", from the platform clock)
// to a callback. The spirit spring and the ad talent draws count per day against it. The
// date goes to the callback before StartCall returns: callers read their daily count right
// after, once a new day has reset it.
// Dependencies: engine scene and time; the platform clock through GameContext.
// Limitations: no request is sent; the device date is trusted as it is, except that a date
// moved back never locks a daily count (check_new_day).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/clock.h"
#include "engine/platform/preferences.h"
#include "engine/scene/behaviour.h"
#include "engine/time/routine.h"

namespace game {

class NetworkService : public engine::Cloneable<NetworkService> {
public:
    using DateCallback = std::function<void(const std::string&)>;

    // The service of the current main screen; null when there is none.
    static NetworkService* networkService;

    // The date routine: calls `callback` with today's date at once, then lasts 0.1 s.
    engine::Routine StartCall(DateCallback callback);
    // Starts the date routine on this service.
    void getNetWorkDate(DateCallback callback);

private:
    void on_create() override;
    void on_destroy() override;
};

// "yyyy-MM-dd" with a real calendar day; nullopt for anything else.
std::optional<engine::LocalDateTime> parse_date(std::string_view text);
// "HH:mm:ss" on 24-hour clock, taken on `day`; nullopt for anything else.
std::optional<engine::LocalDateTime> parse_time_of_day(std::string_view text,
                                                       const engine::LocalDateTime& day);
// "HH:mm:ss" of t.
std::string to_time_of_day_string(const engine::LocalDateTime& t);

// A daily limit's date check against `today`: true when today is later than the date saved
// under `date_key` (or that date is unreadable), and then the caller resets its count. The
// key is set to today then, and also when the saved date lies after today (the device date
// moved back): the count is kept, and the next real day resets it, so moving the date back
// neither locks the limit until the old date comes round nor hands out free draws.
bool check_new_day(engine::Preferences& prefs, std::string_view date_key, std::string_view today);

}  // namespace game
