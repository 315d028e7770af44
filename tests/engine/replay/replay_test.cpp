// The replay format: what goes in comes out, a file a crash cut plays to its last whole
// block, and nothing damaged is ever played.
#include "engine/replay/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"

namespace engine::replay {
namespace {

namespace fs = std::filesystem;
using Kind = InputEvent::Kind;

fs::path temp_dir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("vantorel_replay_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

Header sample_header() {
    Header h;
    h.content_hash = 0x0123456789abcdefull;
    h.screen = "FirstScene";
    h.seed = 7;
    h.ints = {{"NightLevel", 14}, {"@whichNight", -1}, {"LQ", 1234567}};
    h.strings = {{"PlayerName", "仙人"}, {"@talentFile", std::string("a\0b", 3)}};
    return h;
}

// Every kind of input, runs longer than one run byte holds, a delta that falls back, the
// joystick's sign flipping.
std::vector<Frame> sample_frames() {
    std::vector<Frame> f;
    auto frame = [&f](float dt, Vec2 joy, std::vector<InputEvent> events = {}) {
        f.push_back({RealSeconds{dt}, joy, std::move(events)});
    };
    frame(1.0f / 60, {});
    for (int i = 0; i < 300; ++i) frame(1.0f / 60, {});
    frame(0.0171f, {0.70710677f, -0.70710677f});
    frame(0.0163f, {-1.0f, 0.0f},
          {{Kind::Pointer, {PointerEvent::Kind::Down, 3, {540.5f, 1919.0f}}, NavKey::Next, {}},
           {Kind::Pointer, {PointerEvent::Kind::Up, 3, {541.0f, 1900.25f}}, NavKey::Next, {}}});
    frame(0.0163f, {-1.0f, 0.0f},
          {{Kind::Back, {}, NavKey::Next, {}},
           {Kind::Text, {}, NavKey::Next, "仙a"},
           {Kind::Backspace, {}, NavKey::Next, {}},
           {Kind::Enter, {}, NavKey::Next, {}},
           {Kind::Nav, {}, NavKey::Right, {}},
           {Kind::Press, {}, NavKey::Next, "Canvas/3/0"}});
    for (int i = 0; i < 129; ++i) frame(0.02f, {-1.0f, 0.0f});
    frame(0.1f, {0.0f, 1.0f});
    return f;
}

std::string whole_file(const Header& h, const std::vector<Frame>& frames) {
    const fs::path path = temp_dir("whole") / "r.vrp";
    Writer w;
    std::string error;
    EXPECT_TRUE(w.open(path.string(), h, error)) << error;
    for (const Frame& f : frames) w.add(f);
    EXPECT_TRUE(w.close());
    std::string bytes;
    EXPECT_TRUE(read_file(path.string(), bytes));
    return bytes;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackAndStaysSmall) {
    const Header h = sample_header();
    const std::vector<Frame> frames = sample_frames();
    const std::string bytes = whole_file(h, frames);
    const Replay r = parse(bytes);
    EXPECT_EQ(r.header, h);
    EXPECT_FALSE(r.cut_short);
    ASSERT_EQ(r.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.frames[i], frames[i]);
    }
    // 434 frames: runs of unchanged frames take a byte per 128.
    EXPECT_LT(bytes.size(), 400u);
}

// The window's deltas are whole ticks of 100 us that wander by a tick or two: a flag byte and
// a byte a frame, with the blocks' own bytes, so eight minutes at 60 frames a second stay in
// tens of KB.
TEST(ReplayFormat, WindowDeltasCostAByteOrTwo) {
    std::vector<Frame> frames;
    const int ticks[] = {167, 166, 167, 168, 165, 167, 167, 333, 166};
    for (int i = 0; i < 6000; ++i) {
        const double t = ticks[i % 9] * 1e-4;
        frames.push_back({RealSeconds{static_cast<float>(t)}, {}, {}});
    }
    const std::string bytes = whole_file(sample_header(), frames);
    const Replay r = parse(bytes);
    ASSERT_EQ(r.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(r.frames[i], frames[i]) << i;
    EXPECT_LT(bytes.size(), frames.size() * 5 / 2);
}

// The writer writes a block per second of recorded time at once, so a run that stops without
// closing (a crash) leaves every whole second behind, which reads as cut short.
TEST(ReplayFormat, ACrashLeavesTheWholeSecondsWritten) {
    const fs::path path = temp_dir("crash") / "r.vrp";
    Writer w;
    std::string error;
    ASSERT_TRUE(w.open(path.string(), sample_header(), error)) << error;
    for (int i = 0; i < 10; ++i) w.add({RealSeconds{0.25f}, {0.1f * static_cast<float>(i), 0}, {}});
    std::string bytes;
    ASSERT_TRUE(read_file(path.string(), bytes));
    const Replay r = parse(bytes);
    EXPECT_TRUE(r.cut_short);
    ASSERT_EQ(r.frames.size(), 8u);
    EXPECT_EQ(r.frames[7].joystick.x, 0.1f * 7);
    ASSERT_TRUE(w.close());
}

TEST(ReplayFormat, EveryCutPlaysAPrefixOrIsRefusedBeforeTheHeader) {
    const std::vector<Frame> frames = sample_frames();
    std::vector<Frame> many;
    for (int i = 0; i < 8; ++i) many.insert(many.end(), frames.begin(), frames.end());
    const std::string bytes = whole_file(sample_header(), many);
    std::size_t longest = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        try {
            const Replay r = parse(std::string_view(bytes).substr(0, n));
            EXPECT_TRUE(r.cut_short);
            ASSERT_LE(r.frames.size(), many.size());
            for (std::size_t i = 0; i < r.frames.size(); ++i) ASSERT_EQ(r.frames[i], many[i]);
            longest = std::max(longest, r.frames.size());
        } catch (const ReplayError& e) {
            EXPECT_TRUE(e.reason() == ReplayError::Reason::NotReplay ||
                        e.reason() == ReplayError::Reason::CutBeforeHeader)
                << e.what();
        }
    }
    // A cut just before the end block keeps every frame.
    EXPECT_EQ(longest, many.size());
}

TEST(ReplayFormat, DamageIsRefusedWithItsReason) {
    const std::string good = whole_file(sample_header(), sample_frames());
    struct Case {
        const char* name;
        std::string bytes;
        ReplayError::Reason reason;
        const char* says;
    };
    std::string version = good;
    version[4] = 2;
    std::string future = good;
    future[4] = static_cast<char>(0x81);  // a varint: version 129 and more
    std::string garbage_after = good + "x";
    const Case cases[] = {
        {"not a replay", "{\"t\":0.00}", ReplayError::Reason::NotReplay, "not a replay"},
        {"empty", "", ReplayError::Reason::NotReplay, "not a replay"},
        {"another version", version, ReplayError::Reason::Version, "format version 2"},
        {"a later version", future, ReplayError::Reason::Version, "this build reads version 1"},
        {"bytes after the end", garbage_after, ReplayError::Reason::Damaged, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse(c.bytes);
            ADD_FAILURE() << "played";
        } catch (const ReplayError& e) {
            EXPECT_EQ(e.reason(), c.reason);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// Past the version, any flipped bit is refused: a checksum guards every block and its length,
// so damage never plays, and never passes for a cut.
TEST(ReplayFormat, AFlippedBitAnywhereIsRefused) {
    const std::string good = whole_file(sample_header(), sample_frames());
    for (std::size_t at = 5; at < good.size(); ++at) {
        for (unsigned bit : {0x01u, 0x80u}) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " bit " << bit);
            std::string bad = good;
            bad[at] = static_cast<char>(static_cast<unsigned char>(bad[at]) ^ bit);
            try {
                parse(bad);
                ADD_FAILURE() << "played";
            } catch (const ReplayError& e) {
                EXPECT_EQ(e.reason(), ReplayError::Reason::Damaged) << e.what();
            }
        }
    }
}

TEST(ReplayFiles, TheNextRunRemovesTheOldestBeyondTheKept) {
    const fs::path dir = temp_dir("keep") / "replays";  // made by next_file
    std::ofstream(temp_dir("keep_other") / "x");
    std::string error;
    std::vector<std::string> made;
    for (int run = 1; run <= 21; ++run) {
        const std::string path = next_file(dir.string(), 20, error);
        ASSERT_FALSE(path.empty()) << error;
        std::ofstream(path) << run;
        made.push_back(path);
        if (run == 1) std::ofstream(dir / "notes.txt") << "not a replay";
    }
    EXPECT_EQ(fs::path(made[0]).filename(), "run-00000001.vrp");
    EXPECT_EQ(fs::path(made[20]).filename(), "run-00000021.vrp");
    EXPECT_FALSE(fs::exists(made[0]));
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(fs::exists(made[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 21u);  // 20 replays and the notes
}

TEST(ReplayPaths, AButtonIsFoundWhereItWas) {
    World world;
    Entity& canvas = world.create("Canvas");
    world.create("a", &canvas);
    Entity& panel = world.create("Panel", &canvas);
    world.create("b", &panel);
    Entity& button = world.create("b", &panel);
    EXPECT_EQ(path_of(button), "Canvas/1/1");
    EXPECT_EQ(find_path(world, "Canvas/1/1"), &button);
    EXPECT_EQ(find_path(world, "Canvas"), &canvas);
    for (const char* bad : {"Canvas/2", "Canvas/1/x", "Canvas//1", "Canvas/1/", "Nowhere/0",
                            "Canvas/99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(find_path(world, bad), nullptr);
    }
}

}  // namespace
}  // namespace engine::replay
