#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

using AtomicFile = test::TempDirTest;

TEST_F(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile) {
    const auto path = dir() / "save.json";
    ASSERT_FALSE(write_file_atomic(path, "old"));
    ASSERT_FALSE(write_file_atomic(path, "new and longer"));
    EXPECT_EQ(read_file(path), "new and longer");
    EXPECT_EQ(listing(), std::vector<std::string>{"save.json"});
}

TEST_F(AtomicFile, WriteFailingMidwayKeepsOldContent) {
    const auto path = dir() / "save.json";
    ASSERT_FALSE(write_file_atomic(path, "old"));
    std::error_code ec;
    {
        test::FileSizeLimit limit(4);
        ec = write_file_atomic(path, std::string(64, 'x'));
    }
    EXPECT_TRUE(ec);
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"save.json"});
}

TEST_F(AtomicFile, FailsWithoutTouchingAnything) {
    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    std::filesystem::create_directory(dir() / "taken");
    const Case cases[] = {
        {"directory missing", dir() / "missing" / "save.json"},
        {"path is a directory", dir() / "taken"},
        {"no file name", dir() / ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(write_file_atomic(c.path, "content"));
        EXPECT_EQ(listing(), std::vector<std::string>{"taken"});
        EXPECT_TRUE(std::filesystem::is_empty(dir() / "taken"));
    }
}

TEST_F(AtomicFile, ReadTellsWhyItFailed) {
    std::error_code ec;
    EXPECT_FALSE(read_file(dir() / "absent", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

    EXPECT_FALSE(read_file(dir(), ec));
    EXPECT_TRUE(ec);
    EXPECT_NE(ec, std::errc::no_such_file_or_directory);

    ASSERT_FALSE(write_file_atomic(dir() / "empty", ""));
    EXPECT_EQ(read_file(dir() / "empty", ec), "");
    EXPECT_FALSE(ec);
}

}  // namespace
}  // namespace engine
