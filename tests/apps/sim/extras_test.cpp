// The level-up offer's extras as the sim presses them in whole runs: the event log is walked
// with the offer's rules (three free re-rolls and one free pick-two; a video adds three and
// one, once, until the every-20-levels top-up of the endless and boss stages), so a press the
// game would refuse, a use counted wrong or a video that never paid shows up as a broken line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation.h"

namespace sim {
namespace {

struct ExtrasRun {
    const char* name;
    std::string screen;
    Extra reroll;
    Extra pick_two;
    Pick pick;
    std::uint64_t seed;
    double seconds;
    std::set<int> videos;  // the ad numbers watched (1 re-roll, 2 pick-two, 4 suction)
};

void PrintTo(const ExtrasRun& r, std::ostream* os) {
    *os << r.name;
}

std::vector<nlohmann::json> read_log(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

class ExtrasRunTest : public ::testing::TestWithParam<ExtrasRun> {};

TEST_P(ExtrasRunTest, EveryPressFollowsTheOffersRulesAndEveryVideoPays) {
    const ExtrasRun& c = GetParam();
    Options o;
    o.screen = c.screen;
    o.seed = c.seed;
    o.seconds = c.seconds;
    o.steer = Steer::Bot;
    o.pick = c.pick;
    o.invulnerable = true;
    o.reroll = c.reroll;
    o.pick_two = c.pick_two;
    o.events_path =
        (std::filesystem::path(::testing::TempDir()) /
         (std::string("extras-") + c.name + "-" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    Summary s;
    std::string error;
    ASSERT_TRUE(run(o, s, error)) << error;
    const std::vector<nlohmann::json> events = read_log(o.events_path);
    std::filesystem::remove(o.events_path);
    const int mode = mode_of(c.screen);

    int rerolls = 3, pick_twos = 1;
    bool refill = true;  // a video may be asked for
    int asked = 0;       // the ad number a press asked for, until its video closes
    bool in_pick_two = false;
    int picks_since = 0;  // cards taken since the pick-two was pressed
    std::map<std::string, int> seen;
    std::set<int> videos;
    // A pick-two that ended on one card gave its use back.
    auto end_pick_two = [&] {
        if (in_pick_two && picks_since < 2) ++pick_twos;
        in_pick_two = false;
    };
    auto press = [&](const nlohmann::json& e, int& uses, Extra rule, int ad_no) {
        if (!e["ad"].get<bool>()) {
            EXPECT_GT(uses, 0) << "a free press with none left";
            --uses;
        } else {
            EXPECT_EQ(uses, 0) << "asked for a video with free uses left";
            EXPECT_TRUE(refill) << "asked for a video the game no longer offers";
            EXPECT_EQ(rule, Extra::Ads);
            asked = ad_no;
        }
        EXPECT_EQ(e["left"].get<int>(), uses);
    };
    for (const nlohmann::json& e : events) {
        SCOPED_TRACE(e.dump());
        const std::string ev = e["ev"];
        ++seen[ev];
        if (ev == "offer") {
            end_pick_two();
        } else if (ev == "reroll") {
            press(e, rerolls, c.reroll, 1);
        } else if (ev == "picktwo") {
            press(e, pick_twos, c.pick_two, 2);
            if (!e["ad"].get<bool>()) {
                in_pick_two = true;
                picks_since = 0;
            }
        } else if (ev == "ad") {
            EXPECT_EQ(e["no"].get<int>(), asked) << "a video no press asked for";
            EXPECT_TRUE(e["rewarded"].get<bool>());
            videos.insert(e["no"].get<int>());
            rerolls += 3;
            pick_twos += 1;
            refill = false;
            asked = 0;
        } else if (ev == "pick") {
            EXPECT_EQ(asked, 0) << "a card taken while a video was asked for";
            ++picks_since;
        } else if (ev == "levelup" && mode != 0 && e["level"].get<int>() % 20 == 0) {
            rerolls += 3;
            pick_twos += 1;
            refill = true;
        }
    }
    EXPECT_EQ(asked, 0) << "the run ended waiting for a video";
    EXPECT_EQ(videos, c.videos);
    if (c.reroll == Extra::Never) {
        EXPECT_EQ(seen["reroll"], 0);
    }
    if (c.pick_two == Extra::Never) {
        EXPECT_EQ(seen["picktwo"], 0);
    }
    EXPECT_EQ(s.rerolls, seen["reroll"]);
    EXPECT_EQ(s.pick_twos, seen["picktwo"]);
    EXPECT_EQ(s.ads, seen["ad"]);
    EXPECT_EQ(s.picks, seen["pick"]);
    // The extras were pressed at all: a rule that is on, in a run this long, gets used.
    if (c.reroll != Extra::Never) {
        EXPECT_GT(seen["reroll"], 0);
    }
    if (c.pick_two != Extra::Never) {
        EXPECT_GT(seen["picktwo"], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Night, ExtrasRunTest,
    ::testing::Values(
        ExtrasRun{"none", "FirstScene", Extra::Never, Extra::Never, Pick::Greedy, 1, 60, {}},
        ExtrasRun{
            "rerolls_then_video", "FirstScene", Extra::Ads, Extra::Never, Pick::First, 1, 60, {1}},
        ExtrasRun{"pick_two_then_video",
                  "FirstScene",
                  Extra::Never,
                  Extra::Ads,
                  Pick::Greedy,
                  1,
                  60,
                  {2}},
        ExtrasRun{"free_only", "FirstScene", Extra::Free, Extra::Free, Pick::Greedy, 2, 90, {}}),
    [](const ::testing::TestParamInfo<ExtrasRun>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Stages, ExtrasRunTest,
    ::testing::Values(
        ExtrasRun{"boss", "BossScene", Extra::Ads, Extra::Ads, Pick::Greedy, 1, 60, {1}},
        ExtrasRun{"endless", "EndlessScene", Extra::Ads, Extra::Ads, Pick::First, 1, 60, {1}}),
    [](const ::testing::TestParamInfo<ExtrasRun>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sim
