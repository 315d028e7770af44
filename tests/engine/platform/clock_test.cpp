/*
 * Checks the calendar arithmetic and text forms of LocalDateTime, and a clock that tests move by
 * hand. Date results are compared as formatted strings, so the carry and clock tests lean on
 * to_date_time_string, whose own output TextForms pins to literals.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include "engine/headless/fake_clock.h"

namespace engine {
namespace {

TEST(LocalTime, AddSecondsCarriesThroughTheCalendar) {
    struct Case {
        const char* name;
        LocalDateTime from;
        std::int64_t seconds;
        LocalDateTime to;
    };
    // The last row crosses February 2025, which has 28 days, so 365 days back from 2025-03-01 land
    // exactly on 2024-03-01, one day short of the leap day.
    const Case cases[] = {
        {"into a leap day", {2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29, 0, 0, 0}},
        {"past a leap day", {2024, 2, 29, 12, 0, 0}, 86400, {2024, 3, 1, 12, 0, 0}},
        {"no leap day in 2100", {2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},
        {"new year", {2023, 12, 31, 23, 0, 0}, 3600, {2024, 1, 1, 0, 0, 0}},
        {"back over new year", {2024, 1, 1, 0, 0, 30}, -60, {2023, 12, 31, 23, 59, 30}},
        {"a whole year back", {2025, 3, 1, 0, 0, 0}, -365LL * 86400, {2024, 3, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_date_time_string(add_seconds(c.from, c.seconds)), to_date_time_string(c.to));
    }
}

TEST(LocalTime, TextForms) {
    const LocalDateTime t{2024, 2, 9, 3, 4, 5};
    EXPECT_EQ(to_date_string(t), "2024-02-09");
    EXPECT_EQ(to_date_time_string(t), "2024-02-09 03:04:05");
    EXPECT_EQ(to_file_stamp(t), "20240209-030405");
    EXPECT_EQ(days_in_month(2024, 2), 29);
    EXPECT_EQ(days_in_month(2023, 2), 28);
    // 2000 divides by 400 and so keeps its leap day, unlike 2100 above.
    EXPECT_EQ(days_in_month(2000, 2), 29);
    // Month 13 gives 0 days; it does not wrap round to January.
    EXPECT_EQ(days_in_month(2024, 13), 0);
}

TEST(FakeClockTest, MovesOnlyWhenTold) {
    FakeClock clock(LocalDateTime{2024, 5, 31, 23, 59, 0});
    EXPECT_EQ(clock.now(), clock.now());
    clock.advance(60);
    EXPECT_EQ(to_date_time_string(clock.now()), "2024-06-01 00:00:00");
    clock.advance(-120);  // the user turned the clock back
    EXPECT_EQ(to_date_time_string(clock.now()), "2024-05-31 23:58:00");
    clock.set(LocalDateTime{2030, 1, 1, 0, 0, 0});
    EXPECT_EQ(clock.now().year, 2030);
}

}  // namespace
}  // namespace engine
