// --record and --replay: a bot's run recorded and played back gives the same event log, byte
// for byte; a replay that does not fit this build is refused with its reason, and one cut
// short plays the run up to the cut.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/replay/replay.h"
#include "game/content/battle_content.h"
#include "simulation.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Per process: ctest runs each test alone and the whole binary shuffled, at the same time.
std::string temp_path(const std::string& name) {
    return (fs::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-replay-" + name))
        .string();
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Recorded {
    std::string events;  // the live run's log
    std::string replay;  // the file's path
};

Recorded record(Options o, const std::string& name) {
    o.events_path = temp_path(name + ".jsonl");
    o.record_path = temp_path(name + ".vrp");
    Summary s;
    std::string error;
    EXPECT_TRUE(run(o, s, error)) << error;
    return {read(o.events_path), o.record_path};
}

// The replayed run's log; "" with `error` when it was refused.
std::string replay(const std::string& file, std::string& error, Summary* summary = nullptr,
                   const std::string& content = {}) {
    Options o;
    o.replay_path = file;
    o.content_dir = content;
    o.events_path = temp_path("replayed.jsonl");
    Summary s;
    if (!run(o, s, error)) return {};
    if (summary) *summary = s;
    return read(o.events_path);
}

// A night and the boss stage, with the offer's free extras pressed (re-rolls and pick-twos
// are presses of their own), and a run that dies (the game over). Four minutes each keep the
// test cheap under the sanitisers; a whole night is checked by vantorel.replay_gcc_clang.
TEST(Replay, ABotRunPlaysBackToTheSameEventLog) {
    struct Case {
        const char* name;
        Options o;
        bool ends;  // with a game over
    };
    Options night;
    night.night = 3;
    night.seed = 3;
    night.steer = Steer::Bot;
    night.pick = Pick::Greedy;
    night.reroll = Extra::Free;
    night.pick_two = Extra::Free;
    night.seconds = 240;
    Options boss;
    boss.screen = "BossScene";
    boss.seed = 4;
    boss.steer = Steer::Bot;
    boss.pick = Pick::Random;
    boss.cultivation = 8;
    boss.seconds = 240;
    Options dies;
    dies.night = 14;
    dies.seed = 2;
    dies.steer = Steer::Circle;
    for (const Case& c :
         {Case{"night", night, false}, Case{"boss", boss, false}, Case{"dies", dies, true}}) {
        SCOPED_TRACE(c.name);
        const Recorded live = record(c.o, c.name);
        std::string error;
        Summary s;
        const std::string replayed = replay(live.replay, error, &s);
        ASSERT_EQ(error, "");
        EXPECT_GT(live.events.size(), 5000u);
        EXPECT_NE(live.events.find("\"ev\":\"pick\""), std::string::npos);
        EXPECT_EQ(live.events.find("\"ev\":\"gameover\"") != std::string::npos, c.ends);
        if (c.o.reroll != Extra::Never) {
            EXPECT_NE(live.events.find("\"ev\":\"reroll\""), std::string::npos);
        }
        EXPECT_TRUE(replayed == live.events) << "the replay's log differs from the live run's";
        EXPECT_FALSE(s.replay_cut_short);
        EXPECT_GT(s.replay_frames, 1000u);
    }
}

TEST(Replay, AReplayThatDoesNotFitIsRefusedWithItsReason) {
    Options o;
    o.night = 1;
    o.seed = 9;
    o.seconds = 20;
    o.steer = Steer::Bot;
    const Recorded live = record(o, "refused");
    const std::string good = read(live.replay);
    ASSERT_GT(good.size(), 100u);

    // Content that differs by one byte.
    const fs::path content = temp_path("content");
    fs::remove_all(content);
    fs::copy(game::default_content_dir(), content, fs::copy_options::recursive);
    std::string texts = read((content / "texts.json").string());
    texts.insert(texts.find('{') + 1, " ");
    write((content / "texts.json").string(), texts);

    std::string version = good;
    version[4] = 9;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x10;
    struct Case {
        const char* name;
        std::string bytes;
        std::string content;
        const char* says;
    };
    const Case cases[] = {
        {"other content", good, content.string(), "replay made with other content"},
        {"another version", version, {}, "replay format version 9, this build reads version 1"},
        {"a flipped byte", flipped, {}, "damaged replay: block"},
        {"not a replay", "{\"t\":0.00,\"ev\":\"gem\"}\n", {}, "not a replay file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = temp_path("refused-case.vrp");
        write(file, c.bytes);
        std::string error;
        EXPECT_EQ(replay(file, error, nullptr, c.content), "");
        EXPECT_NE(error.find(file + ": " + c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(replay(temp_path("no-such.vrp"), error), "");
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// A file cut where a crash would cut it plays the run up to there: its log is the live
// run's, up to a line at most, and the summary says it was cut short.
TEST(Replay, ACutFilePlaysToTheCut) {
    Options o;
    o.night = 2;
    o.seed = 6;
    o.seconds = 120;
    o.steer = Steer::Bot;
    o.pick = Pick::Greedy;
    const Recorded live = record(o, "cut");
    const std::string whole = read(live.replay);
    const std::string cut = temp_path("cut-short.vrp");
    write(cut, whole.substr(0, whole.size() / 2));
    std::string error;
    Summary s;
    const std::string replayed = replay(cut, error, &s);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(s.replay_cut_short);
    EXPECT_GT(s.replay_frames, 1000u);
    EXPECT_GT(replayed.size(), live.events.size() / 4);
    EXPECT_LT(replayed.size(), live.events.size());
    EXPECT_EQ(live.events.compare(0, replayed.size(), replayed), 0)
        << "the cut run is not the start of the live one";
    std::ostringstream out;
    print(s, out);
    EXPECT_NE(out.str().find("cut short: played to the cut"), std::string::npos) << out.str();
}

TEST(Replay, ReplayingTakesNoRunOptions) {
    // The replay brings its own run: the options that make one are ignored in its favour.
    Options o;
    o.seed = 11;
    o.seconds = 15;
    o.steer = Steer::Circle;
    const Recorded live = record(o, "own");
    Options other;
    other.replay_path = live.replay;
    other.seed = 99;
    other.night = 14;
    other.steer = Steer::Flee;
    other.events_path = temp_path("own-replayed.jsonl");
    Summary s;
    std::string error;
    ASSERT_TRUE(run(other, s, error)) << error;
    EXPECT_TRUE(read(other.events_path) == live.events);
}

}  // namespace
}  // namespace sim
