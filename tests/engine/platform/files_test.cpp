/*
 * Checks named text storage and the device id kept in it. The same contract tests run against a
 * directory on disk and a store in memory, so code tested on the memory store can expect the same
 * answers from the real one; failures that need a real file system have tests of their own. Each
 * store is handed a RecordingLog, and the tests count its errors to tell ordinary answers, such as
 * an absent file, from reported failures. write_text returns an error code, so a false result
 * means the write succeeded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/headless/memory_files.h"
#include "engine/headless/recording_log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// --- names ------------------------------------------------------------------------------

class FileNames : public test::TempDirTest {
protected:
    // The base set-up runs first because the store's path is built from dir(). The store gets a
    // subdirectory, which leaves room beside it to notice a file that escaped.
    void SetUp() override {
        TempDirTest::SetUp();
        files = std::make_unique<DirectoryFiles>(dir() / "data", log);
    }
    // Declared before files, so it is destroyed after the store that was handed it.
    RecordingLog log;
    std::unique_ptr<DirectoryFiles> files;
};

TEST_F(FileNames, PlainNamesAreAccepted) {
    for (const char* name : {"talent.json", ".hidden", "with space", "名字.txt", "a.b.c"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_valid_file_name(name));
        EXPECT_FALSE(files->write_text(name, "x"));
        EXPECT_EQ(files->read_text(name), "x");
    }
    EXPECT_EQ(log.error_count(), 0u);
}

TEST_F(FileNames, NamesThatCouldLeaveTheDirectoryAreRefusedAndLogged) {
    // The last name gives its length, 3 + 1 + 5 = 9, because a plain literal would end at the NUL
    // and become the valid name "nul".
    const std::string cases[] = {
        "",
        ".",
        "..",
        "../escaped",
        "sub/file",
        "/tmp/escaped",
        "..\\escaped",
        "a\\b",
        "C:x",
        "two..dots",
        std::string("nul\0after", 9),
    };
    for (const std::string& name : cases) {
        // PrintToString escapes the NUL byte, so that case stays readable in the trace.
        SCOPED_TRACE(testing::PrintToString(name));
        log.clear();
        EXPECT_FALSE(is_valid_file_name(name));
        EXPECT_EQ(files->write_text(name, "x"), std::errc::invalid_argument);
        EXPECT_FALSE(files->read_text(name));
        EXPECT_FALSE(files->exists(name));
        EXPECT_FALSE(files->remove(name));
        // One error for each of the four store calls above; is_valid_file_name has no log to write
        // to. The clear() at the top of the loop keeps the count per name.
        EXPECT_EQ(log.error_count(), 4u);
    }
    // Nothing was written anywhere: not in the data directory, not beside it, not in /tmp.
    EXPECT_TRUE(fs::is_empty(dir() / "data"));
    // "../escaped" would land here, next to "data".
    EXPECT_EQ(listing(), std::vector<std::string>{"data"});
    EXPECT_FALSE(fs::exists("/tmp/escaped"));
}

// --- behaviour, for every implementation ------------------------------------------------

struct FilesKind {
    const char* name;
    // Builds the store under test. The log is passed by reference, so the fixture's log has to
    // outlive the store.
    std::function<std::unique_ptr<Files>(const fs::path& dir, Log& log)> open;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const FilesKind& k, std::ostream* os) {
    *os << k.name;
}

class FilesContract : public test::TempDirTest, public ::testing::WithParamInterface<FilesKind> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        files = GetParam().open(dir(), log);
    }
    RecordingLog log;
    std::unique_ptr<Files> files;
};

TEST_P(FilesContract, WriteReadReplaceRemove) {
    EXPECT_FALSE(files->read_text("talent.json"));
    EXPECT_FALSE(files->exists("talent.json"));

    EXPECT_FALSE(files->write_text("talent.json", "[1]"));
    EXPECT_TRUE(files->exists("talent.json"));
    EXPECT_FALSE(files->write_text("talent.json", "[1, 2]"));
    EXPECT_EQ(files->read_text("talent.json"), "[1, 2]");

    // The result says whether a file was there to remove, so the second call gives false without
    // logging an error.
    EXPECT_TRUE(files->remove("talent.json"));
    EXPECT_FALSE(files->remove("talent.json"));
    EXPECT_FALSE(files->read_text("talent.json"));
    // An absent file is an ordinary answer, not an error.
    EXPECT_EQ(log.error_count(), 0u);
}

// What is written can be read back, so both stop at the same size.
TEST_P(FilesContract, TextOverTheLimitIsRefusedAndNothingWritten) {
    // Exactly kMaxFileBytes is still accepted, and one byte more is refused.
    EXPECT_FALSE(files->write_text("big", std::string(kMaxFileBytes, 'x')));
    EXPECT_EQ(files->read_text("big").value_or("").size(), kMaxFileBytes);
    EXPECT_EQ(files->write_text("big", std::string(kMaxFileBytes + 1, 'y')),
              std::errc::file_too_large);
    EXPECT_EQ(log.error_count(), 1u);
    // The first letter tells the two writes apart: "x" means the refused write left the earlier
    // text in place.
    EXPECT_EQ(files->read_text("big").value_or("").substr(0, 1), "x");
}

// Both kinds share one parameter type, and the function at the end turns its name into the test
// suffix, which must be unique and alphanumeric. The memory store ignores the directory.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FilesContract,
    ::testing::Values(FilesKind{"Directory",
                                [](const fs::path& dir, Log& log) -> std::unique_ptr<Files> {
                                    return std::make_unique<DirectoryFiles>(dir / "data", log);
                                }},
                      FilesKind{"Memory",
                                [](const fs::path&, Log& log) -> std::unique_ptr<Files> {
                                    return std::make_unique<MemoryFiles>(log);
                                }}),
    [](const auto& p) { return std::string(p.param.name); });

using DirectoryFilesTest = test::TempDirTest;

TEST_F(DirectoryFilesTest, FailedWriteIsReturnedAndLoggedOnce) {
    RecordingLog log;
    DirectoryFiles files(dir() / "data", log);
    ASSERT_FALSE(files.write_text("a.txt", "old"));
    // The name is valid, so the failure has to come from the file system: a directory already sits
    // where the file should go.
    fs::create_directory(dir() / "data" / "b.txt");

    EXPECT_TRUE(files.write_text("b.txt", "new"));
    // Counted before exists() and remove() are called, so the single error belongs to the write.
    EXPECT_EQ(log.error_count(), 1u);
    EXPECT_FALSE(files.exists("b.txt"));  // a directory is not a file
    EXPECT_FALSE(files.remove("b.txt"));
    EXPECT_TRUE(fs::is_directory(dir() / "data" / "b.txt"));
}

TEST_F(DirectoryFilesTest, FileWithoutAnEndIsRefusedNotRead) {
    RecordingLog log;
    DirectoryFiles files(dir() / "data", log);
    // Reading /dev/zero never reaches an end, so a read without a limit would not return.
    fs::create_symlink("/dev/zero", dir() / "data" / "zero");
    EXPECT_FALSE(files.read_text("zero"));
    // An assertion rather than an expectation, since front() on an empty list is undefined.
    ASSERT_EQ(log.error_count(), 1u);
    EXPECT_NE(log.errors().front().find("zero"), std::string::npos);
}

TEST(MemoryFilesTest, FailingWritesKeepTheOldText) {
    RecordingLog log;
    MemoryFiles files(log);
    ASSERT_FALSE(files.write_text("a.txt", "old"));
    // Set after the first write, so there is old text for the failed write to leave alone.
    files.set_fail_writes(true);
    EXPECT_TRUE(files.write_text("a.txt", "new"));
    EXPECT_EQ(files.read_text("a.txt"), "old");
    EXPECT_EQ(log.error_count(), 1u);
}

// --- device id --------------------------------------------------------------------------

TEST(DeviceId, Format) {
    // The form is 32 lowercase hex digits. The refused ones below are empty, 31 and 33 digits
    // long, upper case, dashed, and one of the right length with a "g" in it.
    EXPECT_TRUE(is_valid_device_id("0123456789abcdef0123456789abcdef"));
    for (const char* bad :
         {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
          "0123456789ABCDEF0123456789abcdef", "01234567-89ab-cdef-0123-456789abcd",
          "0123456789abcdefg123456789abcdef"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(is_valid_device_id(bad));
    }
    const std::string a = make_random_device_id();
    EXPECT_TRUE(is_valid_device_id(a)) << a;
    EXPECT_NE(a, make_random_device_id());
}

TEST(DeviceId, MadeOnceAndKept) {
    RecordingLog log;
    MemoryFiles files(log);
    // The first call finds nothing stored, so it makes an id and saves it; the second call must
    // read that one back.
    const std::string id = load_or_make_device_id(files);
    EXPECT_TRUE(is_valid_device_id(id)) << id;
    EXPECT_EQ(files.read_text(kDeviceIdFileName), id);
    EXPECT_EQ(load_or_make_device_id(files), id);
}

TEST(DeviceId, StoredValueIsTrimmedOrReplaced) {
    struct Case {
        const char* stored;
        bool kept;
    };
    // Surrounding white space such as a final newline is forgiven, but upper case is not folded:
    // that id is replaced by a new one.
    const Case cases[] = {
        {"00112233445566778899aabbccddeeff\n", true},
        {"00112233445566778899AABBCCDDEEFF", false},
        {"garbage", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        RecordingLog log;
        MemoryFiles files(log);
        ASSERT_FALSE(files.write_text(kDeviceIdFileName, c.stored));
        const std::string id = load_or_make_device_id(files);
        EXPECT_TRUE(is_valid_device_id(id)) << id;
        EXPECT_EQ(id == "00112233445566778899aabbccddeeff", c.kept);
        // Loading again gives the same id, which shows that a replacement was written back over
        // the bad value.
        EXPECT_EQ(load_or_make_device_id(files), id);
    }
}

TEST(DeviceId, UnsavableIdStillServesThisLaunch) {
    RecordingLog log;
    MemoryFiles files(log);
    files.set_fail_writes(true);
    EXPECT_TRUE(is_valid_device_id(load_or_make_device_id(files)));
    // The error is the failed save; the id itself is still returned to the caller.
    EXPECT_EQ(log.error_count(), 1u);
}

}  // namespace
}  // namespace engine
