/*
 * Checks a queue that shows one toast at a time and moves on as real time is fed to it. A test
 * queues toasts with show, passes time through advance, and reads the text and elapsed time of the
 * one at the front. No clock is involved, so the durations are exact and the tests do not wait.
 */
#include "engine/platform/toasts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace engine {
namespace {

RealSeconds seconds(float s) {
    return RealSeconds{s};
}

TEST(ToastQueueTest, EachLengthShowsForItsDuration) {
    struct Case {
        ToastLength length;
        float just_before;
        float duration;
    };
    const Case cases[] = {
        {ToastLength::Short, 1.99f, 2.0f},
        {ToastLength::Long, 3.49f, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        ToastQueue toasts;
        toasts.show("hello", c.length);
        EXPECT_EQ(toasts.current(), "hello");
        toasts.advance(seconds(c.just_before));
        EXPECT_EQ(toasts.current(), "hello");
        // Brings the total to the duration itself, so the toast must go on reaching it, not on the
        // first advance after it.
        toasts.advance(seconds(c.duration - c.just_before));
        EXPECT_EQ(toasts.current(), std::nullopt);
    }
}

TEST(ToastQueueTest, FrameByFrameEndsOnTheExpectedFrame) {
    // At 60 frames a second float deltas must not add up to an extra frame or a missing one.
    struct Case {
        ToastLength length;
        int frames;
    };
    for (const Case c : {Case{ToastLength::Short, 120}, Case{ToastLength::Long, 210}}) {
        SCOPED_TRACE(c.frames);
        ToastQueue toasts;
        toasts.show("x", c.length);
        int shown = 0;
        // The frame that ends the toast is counted too: 2 s at 60 frames a second gives 120, and
        // 3.5 s gives 210.
        while (toasts.current()) {
            toasts.advance(seconds(1.0f / 60.0f));
            ++shown;
        }
        EXPECT_EQ(shown, c.frames);
    }
}

TEST(ToastQueueTest, OneAtATimeInOrder) {
    ToastQueue toasts;
    toasts.show("first", ToastLength::Long);
    toasts.show("second", ToastLength::Short);
    toasts.show("third", ToastLength::Short);
    // The size includes the toast being shown, not just those waiting behind it.
    EXPECT_EQ(toasts.size(), 3u);

    toasts.advance(seconds(3.0f));
    EXPECT_EQ(toasts.current(), "first");
    toasts.advance(seconds(0.5f));
    EXPECT_EQ(toasts.current(), "second");
    // A long frame carries its leftover into the next toast rather than dropping it.
    toasts.advance(seconds(2.5f));
    EXPECT_EQ(toasts.current(), "third");
    EXPECT_EQ(toasts.current_elapsed(), seconds(0.5f));
    // The third toast already has 0.5 s behind it, so 1.5 s more completes its 2 s.
    toasts.advance(seconds(1.5f));
    EXPECT_EQ(toasts.current(), std::nullopt);
    EXPECT_EQ(toasts.size(), 0u);
}

TEST(ToastQueueTest, IdleTimeIsNotBankedForTheNextToast) {
    ToastQueue toasts;
    toasts.advance(seconds(10.0f));
    toasts.show("late", ToastLength::Short);
    // If the 10 idle seconds counted, this 2 s toast would already be gone.
    toasts.advance(seconds(1.5f));
    EXPECT_EQ(toasts.current(), "late");
}

TEST(ToastQueueTest, PausedOrBackwardTimeChangesNothing) {
    ToastQueue toasts;
    toasts.show("x", ToastLength::Short);
    toasts.advance(seconds(1.0f));
    toasts.advance(seconds(0.0f));
    toasts.advance(seconds(-5.0f));
    EXPECT_EQ(toasts.current_elapsed(), seconds(1.0f));
}

}  // namespace
}  // namespace engine
