/*
 * Checks the file helpers on real files, each test working under dir(). Writes return an error
 * code that is true on failure, so ASSERT_FALSE around a write means it worked, while reads return
 * an optional that is empty on failure, with the reason in a separate code. Failures are brought
 * about with missing folders, device files and a cap on file size. Most tests then compare the
 * listing of the folder, since a leftover or lost file matters as much as the returned code.
 */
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

TEST(AtomicTemporaryName, IsTheNameAWriteGivesItsTemporaryFile) {
    // A match needs a leading dot, at least one character of name, ".tmp-" and then exactly six
    // letters or digits up to the end. The sweep deletes by this rule, so a looser one would take
    // files that belong to somebody else.
    const std::pair<const char*, bool> cases[] = {
        {".preferences.json.tmp-a1B2c3", true},
        {".myTalentData.txt.tmp-XXXXXX", true},
        {".x.tmp-000000", true},
        {"preferences.json", false},
        {"preferences.json.tmp-a1B2c3", false},  // no leading dot: not ours
        {".preferences.json.tmp-a1B2c", false},  // five letters
        {".preferences.json.tmp-a1B2c3d", false},
        {".preferences.json.tmp-a1B2-3", false},
        {"..tmp-a1B2c3", false},  // no name between the dot and the mark
        {".preferences.json.corrupt-20240229-235907", false},
    };
    for (const auto& [name, temporary] : cases)
        EXPECT_EQ(is_atomic_temporary_name(name), temporary) << name;
}

TEST_F(AtomicFile, StrayTemporariesAreSweptAndNothingElse) {
    for (const char* name : {".save.json.tmp-AbC123", ".device_id.tmp-zzzzzz", "save.json",
                             "save.json.tmp-AbC123", ".hidden"}) {
        ASSERT_FALSE(write_file(dir() / name, "x"));
    }
    // The name fits the pattern in full, with "dir000" as its six characters, so only its being a
    // directory keeps it.
    std::filesystem::create_directory(dir() / ".kept.tmp-dir000");
    EXPECT_EQ(remove_stray_temporaries(dir()), 2);
    EXPECT_EQ(listing(), (std::vector<std::string>{".hidden", ".kept.tmp-dir000", "save.json",
                                                   "save.json.tmp-AbC123"}));
    // Nothing to sweep and no folder to sweep both count as zero.
    EXPECT_EQ(remove_stray_temporaries(dir()), 0);
    EXPECT_EQ(remove_stray_temporaries(dir() / "missing"), 0);
}

TEST_F(AtomicFile, WriteFailingMidwayKeepsOldContent) {
    const auto path = dir() / "save.json";
    ASSERT_FALSE(write_file_atomic(path, "old"));
    std::error_code ec;
    {
        // Four bytes let the write start and then fail on the 64 it is given. The inner block ends
        // the limit before the checks below run.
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
    // The last path ends in a separator and so has an empty file name. In the second, the target
    // itself is a directory, and it must stay both present and empty.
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

TEST_F(AtomicFile, DirectWriteSaysWhyAndLeavesNoPartialFile) {
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::errc want;  // errc{} for success
        rlim_t size_limit;
    };
    // On Linux, /dev/full opens normally and refuses each write for lack of space, so the error
    // comes from writing and not from opening. The last case gets 100 of its 1000 bytes out before
    // the limit stops it.
    const Case cases[] = {
        {"written", dir() / "shot.png", std::errc{}, RLIM_INFINITY},
        {"folder missing", dir() / "missing" / "shot.png", std::errc::no_such_file_or_directory,
         RLIM_INFINITY},
        {"device that is full", "/dev/full", std::errc::no_space_on_device, RLIM_INFINITY},
        {"file filling up midway", dir() / "shot.png", std::errc::file_too_large, 100},
    };
    const std::string content(1000, 'p');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves this file behind, and the later ones expect an empty folder.
        std::filesystem::remove(dir() / "shot.png");
        std::error_code ec;
        {
            test::FileSizeLimit limit(c.size_limit);
            ec = write_file(c.path, content);
        }
        // Turns the system's own code into a portable condition before comparing. Success is the
        // zero value, which matches errc{}.
        EXPECT_EQ(ec.default_error_condition(), std::make_error_condition(c.want)) << ec.message();
        const bool written = c.want == std::errc{};
        EXPECT_EQ(listing(),
                  written ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{});
        if (written) {
            EXPECT_EQ(read_file(c.path).value_or(""), content);
        }
    }
}

TEST_F(AtomicFile, ReadTellsWhyItFailed) {
    std::error_code ec;
    EXPECT_FALSE(read_file(dir() / "absent", ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

    EXPECT_FALSE(read_file(dir(), ec));
    EXPECT_TRUE(ec);
    // A path that exists but can't be read must not look absent, or a caller could take it for a
    // first run.
    EXPECT_NE(ec, std::errc::no_such_file_or_directory);

    ASSERT_FALSE(write_file_atomic(dir() / "empty", ""));
    EXPECT_EQ(read_file(dir() / "empty", ec), "");
    // The code still held the directory's error before this read, so a successful read has to
    // clear it. An empty file is a success with empty text, not a missing value.
    EXPECT_FALSE(ec);

    // A file without an end must not take all memory.
    EXPECT_FALSE(read_file("/dev/zero", ec));
    EXPECT_EQ(ec, std::errc::file_too_large);
}

TEST_F(AtomicFile, ReadStopsOneBytePastTheLimit) {
    ASSERT_FALSE(write_file_atomic(dir() / "ten", "0123456789"));
    // An endless file whose reported size is zero, so the limit has to be kept while reading and
    // can't rest on the size. The link gives it a name inside dir() like the other case.
    std::filesystem::create_symlink("/dev/zero", dir() / "zero");
    struct Case {
        const char* name;
        std::size_t limit;
        bool read;
    };
    const Case cases[] = {
        {"ten", 10, true},  {"ten", 9, false},      {"ten", 0, false},
        {"zero", 0, false}, {"zero", 20000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        std::error_code ec;
        // The limit itself is allowed: ten bytes pass with limit 10 and fail with 9. One byte more
        // than the limit is enough to know, which is why even the endless file returns.
        const auto text = read_file(dir() / c.name, ec, c.limit);
        EXPECT_EQ(text.has_value(), c.read);
        // Compares two codes and not a code with a condition, so the category has to match as well
        // as the number.
        EXPECT_EQ(ec, c.read ? std::error_code{} : std::make_error_code(std::errc::file_too_large));
        EXPECT_EQ(text.value_or(""), c.read ? "0123456789" : "");
    }
}

}  // namespace
}  // namespace engine
