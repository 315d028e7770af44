#include "engine/sdl/desktop/desktop_rewarded_ads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/headless/recording_log.h"
#include "engine/platform/main_thread_queue.h"
#include "tests/engine/sdl/desktop/loopback_server.h"

namespace engine {
namespace {

using Kind = AdEventKind;
using test::LoopbackServer;

// Distinctive texts, so finding one in a log line means that the value itself was written there.
constexpr const char* kAppId = "APPID-SECRET-1234";
constexpr const char* kAppKey = "APPKEY-SECRET-5678";
constexpr const char* kPlacement = "PLACEMENT-SECRET-90";

constexpr Vec2 kOnVideo = AdStandIn::kVideoArea.centre();
constexpr Vec2 kOnClose = AdStandIn::kCloseButton.centre();

struct Heard {
    AdEvent event;
    std::thread::id thread;
};

// The event thread is real, so the tests wait for it: drain, and poll until the awaited
// event has been heard.
class DesktopRewardedAdsTest : public ::testing::Test {
protected:
    DesktopRewardedAdsTest() { listen(*ads); }

    void listen(DesktopRewardedAds& a) {
        // The listener writes to this fixture, so heard must outlive the ads.
        a.set_listener([this](const AdEvent& e) {
            heard.push_back(Heard{e, std::this_thread::get_id()});
        });
    }

    // An event heard earlier also ends the wait, so clear heard before waiting for the same kind
    // again. Gives false once wait_for's limit of 5 s has passed.
    bool drain_until_heard(Kind kind) {
        return LoopbackServer::wait_for([&] {
            queue.drain();
            for (const Heard& h : heard) {
                if (h.event.kind == kind) return true;
            }
            return false;
        });
    }

    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const Heard& h : heard) out.push_back(h.event.kind);
        return out;
    }

    void tap(Vec2 at) {
        ads->stand_in().pointer_down(at);
        ads->stand_in().pointer_up(at);
    }

    // Loaded and heard, so ready to show.
    void load_ready(const char* placement = kPlacement) {
        ads->load(placement);
        ASSERT_TRUE(drain_until_heard(Kind::Loaded));
        ASSERT_TRUE(ads->is_ready(placement));
        // Drops Loaded, so that kinds() later starts with the events of the show.
        heard.clear();
    }

    void expect_no_secret_logged() const {
        const std::vector<LogLine> lines = log.lines();
        EXPECT_FALSE(lines.empty()) << "nothing logged, so nothing was checked";
        for (const LogLine& line : lines) {
            for (const char* secret : {kAppId, kAppKey, kPlacement}) {
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
            }
        }
    }

    // Taken on the thread that builds the fixture, the same one that drains the queue.
    const std::thread::id main_thread = std::this_thread::get_id();
    MainThreadQueue queue;
    RecordingLog log;
    std::vector<Heard> heard;
    // Declared after queue, log and heard, so it is destroyed before them; it was given the first
    // two, and its listener writes to the third.
    std::unique_ptr<DesktopRewardedAds> ads =
        std::make_unique<DesktopRewardedAds>(queue, log, std::chrono::milliseconds{0});
};

TEST_F(DesktopRewardedAdsTest, ViewRaisesItsEventsInOrderOnTheMainThread) {
    enum class Close { Button, Back };
    struct Case {
        const char* name;
        bool click_while_counting;
        bool click_after;
        Close close;
        std::vector<Kind> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"watched, closed by the button", false, false, Close::Button,
         {Kind::Started, Kind::Ended, Kind::Reward, Kind::Closed}},
        {"clicked while counting, closed by back", true, false, Close::Back,
         {Kind::Started, Kind::Clicked, Kind::Ended, Kind::Reward, Kind::Closed}},
        {"clicked after the countdown", false, true, Close::Button,
         {Kind::Started, Kind::Ended, Kind::Reward, Kind::Clicked, Kind::Closed}},
    };
    // clang-format on
    ads->initialise(kAppId, kAppKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load_ready();
        ads->show(kPlacement);
        EXPECT_FALSE(ads->is_ready(kPlacement)) << "a shown ad is used up";
        // Waits on pending() without draining, so an event is known to be queued while heard must
        // still be empty.
        ASSERT_TRUE(LoopbackServer::wait_for([&] { return queue.pending() > 0; }));
        EXPECT_TRUE(heard.empty()) << "heard before the queue was drained";

        if (c.click_while_counting) tap(kOnVideo);
        ads->advance(RealSeconds{4.5f});
        // Neither way out works yet.
        ads->stand_in().back();
        // The refused tap must not count as a click on the video either: the first case expects no
        // Clicked.
        tap(kOnClose);
        ASSERT_TRUE(ads->stand_in().is_open());
        // 4.5 s left the countdown running; these 0.5 s bring the view to 5.0 s, by which time
        // Ended and Reward are due and closing works.
        ads->advance(RealSeconds{0.5f});
        if (c.click_after) tap(kOnVideo);
        if (c.close == Close::Button) {
            tap(kOnClose);
        } else {
            ads->stand_in().back();
        }
        EXPECT_FALSE(ads->stand_in().is_open());

        ASSERT_TRUE(drain_until_heard(Kind::Closed));
        EXPECT_EQ(kinds(), c.expected);
        for (const Heard& h : heard) {
            EXPECT_EQ(h.thread, main_thread);
            EXPECT_EQ(h.event.placement, kPlacement);
        }
        heard.clear();
    }
    expect_no_secret_logged();
}

TEST_F(DesktopRewardedAdsTest, ShowWithoutAReadyAdOnlyFailsToPlay) {
    struct Case {
        const char* name;
        bool initialise;
        bool use_up_first;
        Kind sentinel;  // what a load answers next
    };
    // clang-format off
    const Case cases[] = {
        {"before initialise", false, false, Kind::LoadFailed},
        {"never loaded", true, false, Kind::Loaded},
        {"already shown", true, true, Kind::Loaded},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // A new instance for each case, since initialise() and a load from the last one would
        // carry over. It has no listener until listen() gives it one.
        ads = std::make_unique<DesktopRewardedAds>(queue, log, std::chrono::milliseconds{0});
        listen(*ads);
        if (c.initialise) ads->initialise(kAppId, kAppKey);
        if (c.use_up_first) {
            load_ready();
            ads->show(kPlacement);
            ads->advance(RealSeconds{AdStandIn::kCountdownSeconds});
            ads->stand_in().back();
            ASSERT_TRUE(drain_until_heard(Kind::Closed));
            heard.clear();
        }
        ads->show(kPlacement);
        EXPECT_FALSE(ads->stand_in().is_open());
        // Events keep their order, so once the load's answer is heard nothing else from the
        // show can still be on its way.
        ads->load(kPlacement);
        ASSERT_TRUE(drain_until_heard(c.sentinel));
        EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PlayFailed, c.sentinel}));
        EXPECT_FALSE(heard[0].event.error.empty());
        EXPECT_EQ(heard[0].thread, main_thread);
    }
    expect_no_secret_logged();
}

TEST_F(DesktopRewardedAdsTest, ShowDuringAViewFailsAndKeepsTheOtherAdReady) {
    ads->initialise(kAppId, kAppKey);
    load_ready("first");
    load_ready("second");
    ads->show("first");
    // Comes while the first ad is still counting, so PlayFailed lands between Started and Ended,
    // at index 1. The failed show must not use up the second ad.
    ads->show("second");
    EXPECT_TRUE(ads->is_ready("second"));
    ads->advance(RealSeconds{AdStandIn::kCountdownSeconds});
    ads->stand_in().back();
    ASSERT_TRUE(drain_until_heard(Kind::Closed));
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Started, Kind::PlayFailed, Kind::Ended,
                                          Kind::Reward, Kind::Closed}));
    EXPECT_EQ(heard[1].event.placement, "second");
}

TEST_F(DesktopRewardedAdsTest, EventsPostedAfterTheAdsAreGoneDoNothing) {
    ads->initialise(kAppId, kAppKey);
    ads->load(kPlacement);
    // Loaded must be queued before the ads go, or the drain below would have nothing to run.
    ASSERT_TRUE(LoopbackServer::wait_for([&] { return queue.pending() > 0; }));
    ads.reset();
    queue.drain();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace engine
