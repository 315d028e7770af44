// The same seed gives the same run: short runs of each stage through the simulator, their
// event logs held against logs recorded before the engine's and the battle's internals were
// last reworked. A change that moves one event (a spawn point, a hit's damage, the order of
// two kills) fails here with the first line that differs.
//
// The logs are kept as one 32-bit hash per line (tests/apps/determinism/*.hashes), small enough to
// keep in the tree. To record them again after a change meant to alter the game:
//   VANTOREL_RECORD_LOGS=1 build/ci/tests/apps/determinism_tests
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "simulation.h"

namespace {

// FNV-1a folded to 32 bits: one chance in four billion that a changed line goes unseen.
std::uint32_t line_hash(const std::string& line) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::uint32_t> read_hashes(const std::string& path) {
    std::vector<std::uint32_t> hashes;
    for (const std::string& line : read_lines(path)) {
        hashes.push_back(static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 16)));
    }
    return hashes;
}

void write_hashes(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    char buf[16];
    for (const std::string& line : lines) {
        std::snprintf(buf, sizeof buf, "%08lx\n", static_cast<unsigned long>(line_hash(line)));
        out << buf;
    }
}

// Empty when the log matches; otherwise where it first departs from the recorded one.
std::string first_difference(const std::vector<std::string>& log,
                             const std::vector<std::uint32_t>& recorded) {
    std::ostringstream why;
    for (std::size_t i = 0; i < log.size() && i < recorded.size(); ++i) {
        if (line_hash(log[i]) == recorded[i]) continue;
        why << "line " << i + 1 << " differs from the recorded log: " << log[i];
        if (i > 0) why << "\n  after line " << i << ": " << log[i - 1];
        return why.str();
    }
    if (log.size() == recorded.size()) return {};
    why << "the log has " << log.size() << " lines, the recorded one " << recorded.size();
    if (log.size() > recorded.size()) why << "; the first extra: " << log[recorded.size()];
    return why.str();
}

TEST(ReplayCompare, FindsTheFirstChangedLine) {
    const std::vector<std::string> golden = {"a", "b", "c"};
    std::vector<std::uint32_t> recorded;
    for (const std::string& l : golden) recorded.push_back(line_hash(l));
    struct Case {
        std::vector<std::string> log;
        const char* expect;  // a part of the message; "" = no difference
    };
    const Case cases[] = {
        {{"a", "b", "c"}, ""},
        {{"a", "x", "c"}, "line 2 differs from the recorded log: x\n  after line 1: a"},
        {{"a", "b"}, "the log has 2 lines, the recorded one 3"},
        {{"a", "b", "c", "d"}, "the first extra: d"},
        {{"b", "a", "c"}, "line 1 differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        const std::string why = first_difference(c.log, recorded);
        if (*c.expect == '\0') {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.expect), std::string::npos) << why;
        }
    }
}

struct Replay {
    const char* name;
    sim::Options options;
};

Replay make(const char* name, const char* screen, int night, std::uint64_t seed, double seconds,
            sim::Steer steer, sim::Pick pick) {
    sim::Options o;
    o.screen = screen;
    o.night = night;
    o.seed = seed;
    o.seconds = seconds;
    o.steer = steer;
    o.pick = pick;
    o.invulnerable = true;
    return Replay{name, o};
}

// Named in test output by its name, not its bytes.
void PrintTo(const Replay& r, std::ostream* os) {
    *os << r.name;
}

class ReplayTest : public testing::TestWithParam<Replay> {};

TEST_P(ReplayTest, EventLogMatchesTheRecordedOne) {
    const Replay& r = GetParam();
    sim::Options o = r.options;
    const std::string log_path =
        (std::filesystem::temp_directory_path() /
         (std::string("vantorel_same_logs_") + r.name + "_" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    o.events_path = log_path;
    sim::Summary summary;
    std::string error;
    ASSERT_TRUE(sim::run(o, summary, error)) << error;
    const std::vector<std::string> log = read_lines(log_path);
    std::filesystem::remove(log_path);
    ASSERT_GT(log.size(), 100u) << "too short a run to tell anything";

    const std::string recorded_path = std::string(VANTOREL_LOGS_DIR) + "/" + r.name + ".hashes";
    if (std::getenv("VANTOREL_RECORD_LOGS")) {
        write_hashes(recorded_path, log);
        GTEST_SKIP() << "recorded " << log.size() << " lines to " << recorded_path;
    }
    const std::vector<std::uint32_t> recorded = read_hashes(recorded_path);
    ASSERT_FALSE(recorded.empty()) << recorded_path << " is missing or empty";
    EXPECT_EQ(first_difference(log, recorded), "") << r.name;
}

// Short enough for the sanitised build: night 14 is the crowd, the boss stage its own
// schedule and the bot's dodging, the endless stage its stream.
INSTANTIATE_TEST_SUITE_P(
    Stages, ReplayTest,
    testing::Values(
        make("night14_seed7_idle", "FirstScene", 14, 7, 240.0, sim::Steer::Idle, sim::Pick::First),
        make("night5_seed3_bot", "FirstScene", 5, 3, 150.0, sim::Steer::Bot, sim::Pick::Greedy),
        make("boss_seed2_bot", "BossScene", 0, 2, 150.0, sim::Steer::Bot, sim::Pick::Greedy),
        make("endless_seed1_bot", "EndlessScene", 0, 1, 240.0, sim::Steer::Bot, sim::Pick::Greedy)),
    [](const testing::TestParamInfo<Replay>& p) { return std::string(p.param.name); });

}  // namespace
