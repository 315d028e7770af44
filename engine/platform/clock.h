// engine/platform: wall-clock local time, for daily rewards, file stamps and the like.
// Game simulation time does not come from here (see engine/time). Local time can jump
// (time zone, user changing the clock); callers must tolerate that.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace engine {

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Member order makes this chronological for valid values.
    constexpr auto operator<=>(const LocalDateTime&) const = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);  // 0 for a month outside 1..12

std::string to_date_string(const LocalDateTime& t);       // "2024-02-29"
std::string to_date_time_string(const LocalDateTime& t);  // "2024-02-29 23:59:07"
std::string to_file_stamp(const LocalDateTime& t);        // "20240229-235907"

// t moved by seconds (negative goes back), with calendar carry. t must be a valid
// calendar date; hour/minute/second may be out of range and are normalised.
LocalDateTime add_seconds(const LocalDateTime& t, std::int64_t seconds);

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() = 0;
};

// The device's local time.
class SystemClock final : public Clock {
public:
    LocalDateTime now() override;
};

}  // namespace engine
