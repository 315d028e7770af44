/*
 * Checks a fake rewarded-ad service whose load and show calls return at once and report back
 * through a listener. Answers wait in a MainThreadQueue, so a test makes its calls, drains the
 * queue and then compares the recorded events. The fixture installs a recording listener and
 * initialises the service, and the tests share its queue and event list. Separate services are
 * built where a test needs one that was not initialised or that dies before its answer arrives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/headless/fake_rewarded_ads.h"
#include "engine/platform/main_thread_queue.h"

namespace engine {
namespace {

using Kind = AdEventKind;

class FakeAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ads.set_listener([this](const AdEvent& e) { events.push_back(e); });
        ads.initialise("app-id", "app-key");
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const AdEvent& e : events) out.push_back(e.kind);
        return out;
    }
    // Clears the Loaded event at the end, so the caller's later comparisons see only what the show
    // produced.
    void load_ready() {
        ads.load("placement");
        queue.drain();
        ASSERT_TRUE(ads.is_ready("placement"));
        events.clear();
    }

    MainThreadQueue queue;
    // Built from queue, so queue has to be declared first: members are constructed in declaration
    // order.
    FakeRewardedAds ads{queue};
    std::vector<AdEvent> events;
};

TEST_F(FakeAdsTest, LoadSucceedsOnTheNextDrain) {
    ads.load("placement");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads.is_ready("placement"));
    queue.drain();
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::Loaded});
    EXPECT_EQ(events[0].placement, "placement");
    EXPECT_TRUE(ads.is_ready("placement"));
    EXPECT_FALSE(ads.is_ready("another"));
}

TEST_F(FakeAdsTest, LoadFailsWhenToldOrBeforeInitialise) {
    ads.fail_loads("no fill");
    ads.load("placement");
    queue.drain();
    ASSERT_EQ(kinds(), std::vector<Kind>{Kind::LoadFailed});
    EXPECT_EQ(events[0].error, "no fill");
    EXPECT_FALSE(ads.is_ready("placement"));

    // SetUp has already initialised the fixture's service, so the uninitialised case needs its own
    // service and queue.
    MainThreadQueue other_queue;
    FakeRewardedAds fresh(other_queue);
    std::vector<Kind> seen;
    fresh.set_listener([&](const AdEvent& e) { seen.push_back(e.kind); });
    fresh.load("placement");
    other_queue.drain();
    EXPECT_EQ(seen, std::vector<Kind>{Kind::LoadFailed});
    EXPECT_FALSE(fresh.is_ready("placement"));
}

TEST_F(FakeAdsTest, ShowRaisesTheEventsOfEachWayItCanGo) {
    struct Case {
        const char* name;
        bool loaded;
        FakeAdShowMode mode;
        std::vector<Kind> expected;
    };
    const Case cases[] = {
        {"watched to the end",
         true,
         FakeAdShowMode::WatchToEnd,
         {Kind::Started, Kind::Ended, Kind::Reward, Kind::Closed}},
        {"closed early", true, FakeAdShowMode::CloseEarly, {Kind::Started, Kind::Closed}},
        {"clicked",
         true,
         FakeAdShowMode::ClickAndWatch,
         {Kind::Started, Kind::Clicked, Kind::Ended, Kind::Reward, Kind::Closed}},
        {"nothing loaded", false, FakeAdShowMode::WatchToEnd, {Kind::PlayFailed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loaded) load_ready();
        ads.set_show_mode(c.mode);
        ads.show("placement");
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(ads.is_ready("placement"));  // used up at once, not after the close

        // The second drain gives events queued during the first a chance to arrive, so a late
        // extra one would break the exact comparison.
        queue.drain();
        queue.drain();
        EXPECT_EQ(kinds(), c.expected);
        for (const AdEvent& e : events) EXPECT_EQ(e.placement, "placement");
        // Only the case with nothing loaded ends in PlayFailed, which must carry an error text; a
        // final Closed must have none.
        EXPECT_EQ(events.back().error.empty(), c.loaded);
        events.clear();
    }
}

TEST_F(FakeAdsTest, LoadFromTheCloseHandlerAnswersOnTheFollowingDrain) {
    load_ready();
    ads.set_listener([this](const AdEvent& e) {
        events.push_back(e);
        if (e.kind == Kind::Closed) ads.load("placement");
    });
    ads.show("placement");
    // The Closed handler calls load while this drain is running. Its answer waits for the next
    // drain, so Closed is still the last event here.
    queue.drain();
    EXPECT_EQ(events.back().kind, Kind::Closed);
    EXPECT_FALSE(ads.is_ready("placement"));
    queue.drain();
    EXPECT_EQ(events.back().kind, Kind::Loaded);
    EXPECT_TRUE(ads.is_ready("placement"));
}

TEST_F(FakeAdsTest, RecordsCalls) {
    load_ready();
    ads.show("placement");
    // The first show used up the ad, yet this call is recorded too: the list holds calls as made,
    // not their outcome.
    ads.show("placement");
    using C = FakeRewardedAds::Call;
    using K = FakeRewardedAds::CallKind;
    EXPECT_EQ(ads.calls(), (std::vector<C>{{K::Initialise, "app-id"},
                                           {K::Load, "placement"},
                                           {K::Show, "placement"},
                                           {K::Show, "placement"}}));
    EXPECT_EQ(ads.app_key(), "app-key");
}

TEST(FakeAdsLifetime, EventsQueuedForADestroyedServiceAreDropped) {
    MainThreadQueue queue;
    int heard = 0;
    {
        FakeRewardedAds ads(queue);
        ads.set_listener([&](const AdEvent&) { ++heard; });
        ads.initialise("id", "key");
        ads.load("placement");
    }
    // The load's answer is still in the queue and is counted by the drain, but it must not reach
    // the listener of the destroyed service.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace engine
