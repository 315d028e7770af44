// --data-dir: the run reads and writes the game's own files in a directory, as the desktop game
// keeps them, instead of a fresh store. On an empty directory it is the same run as without;
// what the game saves reaches the disk and the next run plays from it; a killed save's
// temporary files are swept before anything is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/headless/fake_clock.h"
#include "engine/headless/recording_log.h"
#include "engine/platform/file_preferences.h"
#include "simulation.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Per process: ctest runs each test alone and the whole binary shuffled, at once.
        root = fs::path(::testing::TempDir()) /
               ("data-dir-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    Options lost_night(int night) const {
        Options o;
        o.night = night;
        o.seed = 2;
        o.data_dir = root.string();
        return o;
    }
    // What the next process reads from the store.
    int saved(std::string_view key) {
        engine::RecordingLog log;
        engine::FakeClock clock;
        engine::FilePreferences prefs(root / "preferences.json", log, clock);
        EXPECT_EQ(log.error_count(), 0u);
        return prefs.get_int(key);
    }
    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root;
};

TEST_F(DataDirTest, AnEmptyDirectoryPlaysTheFreshStoresRun) {
    Options fresh;
    fresh.night = 3;
    fresh.seconds = 20;
    fresh.steer = Steer::Circle;
    fresh.invulnerable = true;
    fresh.events_path =
        (fs::path(::testing::TempDir()) / ("fresh-" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    Options on_disk = fresh;
    on_disk.data_dir = root.string();
    on_disk.events_path = fresh.events_path + ".disk";
    Summary a;
    Summary b;
    std::string error;
    ASSERT_TRUE(run(fresh, a, error)) << error;
    ASSERT_TRUE(run(on_disk, b, error)) << error;
    EXPECT_EQ(slurp(fresh.events_path), slurp(on_disk.events_path));
    EXPECT_FALSE(slurp(fresh.events_path).empty());
    EXPECT_EQ(saved("NightLevel"), 3) << "--night is written into the store";
    fs::remove(fresh.events_path);
    fs::remove(on_disk.events_path);
}

TEST_F(DataDirTest, WhatTheRunSavesIsWhereTheNextRunStarts) {
    Summary first;
    Summary second;
    std::string error;
    ASSERT_TRUE(run(lost_night(5), first, error)) << error;
    ASSERT_EQ(first.ended, "died");
    EXPECT_EQ(saved("LQ"), first.reward);
    // No --night: the night saved in the store is played, and the reward adds up.
    Options again = lost_night(0);
    again.night.reset();
    ASSERT_TRUE(run(again, second, error)) << error;
    EXPECT_EQ(second.night, 5);
    EXPECT_GT(second.reward, 0);
    EXPECT_EQ(saved("LQ"), first.reward + second.reward);
    EXPECT_EQ(saved("NightLevel"), 5) << "a lost night is not the next one";
}

TEST_F(DataDirTest, AKilledSavesTemporaryFilesAreSweptFirst) {
    fs::create_directories(root / "data");
    const fs::path strays[] = {root / ".preferences.json.tmp-Ab12Cd",
                               root / "data" / ".myTalentData.txt.tmp-x9Y8z7"};
    for (const fs::path& p : strays) std::ofstream(p) << "{\"LQ\": 9";
    std::ofstream(root / "notes.txt") << "kept";
    Summary s;
    std::string error;
    ASSERT_TRUE(run(lost_night(1), s, error)) << error;
    for (const fs::path& p : strays) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_EQ(slurp(root / "notes.txt"), "kept");
}

TEST_F(DataDirTest, ADirectoryThatCannotBeMadeFailsTheRun) {
    std::ofstream(root.string()) << "a file in its place";
    Summary s;
    std::string error;
    EXPECT_FALSE(run(lost_night(1), s, error));
    EXPECT_NE(error.find(root.string()), std::string::npos) << error;
    fs::remove(root);
}

}  // namespace
}  // namespace sim
