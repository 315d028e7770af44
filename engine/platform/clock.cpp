/*
 * Formats calendar values as text, shifts them by a number of seconds and reads the system's local
 * time. The formatters and calendar helpers depend only on their arguments; SystemClock::now is
 * the one place that asks the system. add_seconds works on the calendar fields alone, taking each
 * day as 86400 seconds, so no time zone enters the result.
 */
#include "engine/platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// Rounds down where plain division rounds toward zero: -1 / 86400 is 0, but floor_div gives -1, so
// a moment before midnight belongs to the previous day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which month - 1 would otherwise leave.
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::string to_date_string(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string to_date_time_string(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return buf;
}

std::string to_file_stamp(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

LocalDateTime add_seconds(const LocalDateTime& t, std::int64_t seconds) {
    using namespace std::chrono;
    // Count in a day number plus seconds of day so the calendar arithmetic is the
    // standard library's, not ours.
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                        day{static_cast<unsigned>(t.day)}};
    std::int64_t total = static_cast<std::int64_t>(t.hour) * 3600 +
                         static_cast<std::int64_t>(t.minute) * 60 + t.second + seconds;
    // Flooring keeps in_day within 0..86399 even for a negative total. 00:00:10 moved by -20 gives
    // total -10, day_shift -1 and in_day 86390, which is 23:59:50 the day before.
    std::int64_t day_shift = floor_div(total, kSecondsPerDay);
    std::int64_t in_day = total - day_shift * kSecondsPerDay;

    const year_month_day ymd{date + days{day_shift}};
    LocalDateTime out;
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    out.hour = static_cast<int>(in_day / 3600);
    out.minute = static_cast<int>(in_day / 60 % 60);
    out.second = static_cast<int>(in_day % 60);
    return out;
}

LocalDateTime SystemClock::now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalDateTime out;
    // std::tm counts years from 1900 and months from 0.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    // A leap second (60) would make an invalid value for the calendar helpers.
    out.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    return out;
}

}  // namespace engine
