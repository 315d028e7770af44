/*
 * Passes the device's local date to a callback and converts dates and times of day between text
 * and engine::LocalDateTime. getNetWorkDate starts StartCall as a routine on the service, which
 * registers itself in a static pointer while it exists. check_new_day builds on parse_date to
 * compare the saved day with today, and may rewrite the saved key.
 */
#include "game/core/network_service.h"

#include <cstdio>

#include "game/core/game_context.h"

namespace game {

NetworkService* NetworkService::networkService = nullptr;

void NetworkService::on_create() {
    networkService = this;
}

void NetworkService::on_destroy() {
    // Clears the pointer only if it is still this one, so a service created before this one goes
    // stays registered.
    if (networkService == this) networkService = nullptr;
}

engine::Routine NetworkService::StartCall(DateCallback callback) {
    const engine::LocalDateTime now = GameContext::of(world()).services().clock.now();
    if (callback) callback(engine::to_date_string(now));
    co_await engine::wait(engine::GameSeconds(0.1f));
}

void NetworkService::getNetWorkDate(DateCallback callback) {
    start(StartCall(std::move(callback)));
}

namespace {

// Exactly `n` digits at text[at..], as a number; -1 otherwise.
int digits(std::string_view text, std::size_t at, std::size_t n) {
    if (at + n > text.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<engine::LocalDateTime> parse_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    engine::LocalDateTime d;
    d.year = digits(text, 0, 4);
    d.month = digits(text, 5, 2);
    d.day = digits(text, 8, 2);
    // digits gives -1 for a non-digit, so the lower bounds also reject letters: month "0a" becomes
    // -1. The month is tested before days_in_month uses it.
    if (d.year < 0 || d.month < 1 || d.day < 1 || d.day > engine::days_in_month(d.year, d.month))
        return std::nullopt;
    return d;
}

std::optional<engine::LocalDateTime> parse_time_of_day(std::string_view text,
                                                       const engine::LocalDateTime& day) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    // The calendar fields come from `day`; only hour, minute and second are replaced.
    engine::LocalDateTime t = day;
    t.hour = digits(text, 0, 2);
    t.minute = digits(text, 3, 2);
    t.second = digits(text, 6, 2);
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59)
        return std::nullopt;
    return t;
}

std::string to_time_of_day_string(const engine::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

bool check_new_day(engine::Preferences& prefs, std::string_view date_key, std::string_view today) {
    const auto now = parse_date(today);
    // An unreadable `today` leaves the saved key untouched and grants no reset.
    if (!now) return false;
    const auto saved = parse_date(prefs.get_string(date_key));
    if (saved && *saved == *now) return false;
    prefs.set_string(date_key, today);
    // Saved 2024-05-10 and today 2024-05-09 store the 9th and give false; on the 10th the result
    // is true again.
    return !saved || *now > *saved;
}

}  // namespace game
