/*
 * Covers saved key-value settings at three levels: the JSON text, the contract shared by the
 * memory and file stores, and the file store's answer to disk trouble. A change goes into memory
 * and is saved before the call returns, or when the outermost batch ends; the tests confirm this
 * by decoding the file apart from the store. A file that cannot be decoded is moved aside under a
 * name stamped from the clock, while a single unusable value costs just its own key. Messages name
 * the path or the key but must not show stored values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless/fake_clock.h"
#include "engine/headless/memory_preferences.h"
#include "engine/headless/recording_log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_preferences.h"
#include "engine/platform/preference_map.h"
#include "tests/engine/platform/size_cap_cases.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

// --- the on-disk form -------------------------------------------------------------------

TEST(PreferenceFile, RoundTripsEveryValueShape) {
    PreferenceMap map;
    map.set_int("max", std::numeric_limits<std::int32_t>::max());
    map.set_int("min", std::numeric_limits<std::int32_t>::min());
    // Quotes and a newline need escaping in JSON, and the other characters take several bytes in
    // UTF-8.
    map.set_string("name", "道友 \"quoted\"\n");
    // An empty string is a stored value, not an absent key, so it must still be there after
    // decoding.
    map.set_string("empty", "");

    std::string why;
    std::optional<PreferenceMap> back = decode_preferences(encode_preferences(map), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->values(), map.values());
}

TEST(PreferenceFile, RejectsWhatIsNotAnObject) {
    // 1e400 is too large for a double, so the number cannot be parsed and the whole text is
    // refused. A number that parses but does not fit an int, such as 1e300, is treated more gently
    // in the next test.
    const char* const cases[] = {"", "{\"a\": 1", "[1, 2]", "\"text\"", "{\"LQ\": 1e400}"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(decode_preferences(text, why));
        EXPECT_FALSE(why.empty());
    }
}

// A value the store cannot hold costs only its own key: the others are read, and the key is
// reported so the caller can say which one was dropped.
TEST(PreferenceFile, AValueThatIsNeitherAnIntNorAStringIsLeftOutAndNamed) {
    // 2147483648 and -2147483649 lie one step outside the 32-bit range. They must be dropped, not
    // wrapped or clamped to a nearby value.
    const char* const values[] = {"true",       "1.5", "1e300",      "-1e300",      "null",
                                  "{\"a\": 1}", "[1]", "2147483648", "-2147483649", "99999999999"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // The bad value sits between two good ones, so "name" shows that reading carries on after
        // it.
        const std::string text =
            std::string(R"({"LQ": 10, "bad": )") + value + R"(, "name": "道友"})";
        std::string why;
        std::vector<std::string> unreadable;
        // The last argument collects the keys that were left out; leaving a key out does not make
        // the decoding fail.
        std::optional<PreferenceMap> map = decode_preferences(text, why, &unreadable);
        ASSERT_TRUE(map) << why;
        EXPECT_FALSE(map->has("bad"));
        EXPECT_EQ(map->get_int("LQ"), 10);
        EXPECT_EQ(map->get_string("name"), "道友");
        EXPECT_EQ(unreadable, std::vector<std::string>{"bad"});
    }
    // The ends of the 32-bit range are values like any other.
    std::string why;
    std::vector<std::string> unreadable;
    auto map = decode_preferences(R"({"max": 2147483647, "min": -2147483648})", why, &unreadable);
    ASSERT_TRUE(map) << why;
    EXPECT_EQ(map->get_int("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(map->get_int("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(unreadable.empty());
}

TEST(PreferenceFile, ReasonNeverQuotesAValue) {
    std::string why;
    // The unparsable 1e400 comes after the token, so the token has already been passed when the
    // reason is written. The reason may reach a log, where a stored value must not appear.
    ASSERT_FALSE(decode_preferences(R"({"token": "hunter2-secret", "bad": 1e400})", why));
    EXPECT_EQ(why.find("hunter2"), std::string::npos) << why;
}

// --- the contract, for every implementation ---------------------------------------------

struct Store {
    const char* name;
    // Each store takes what it needs from the same three arguments; the memory store uses none of
    // them.
    std::function<std::unique_ptr<Preferences>(const std::filesystem::path& dir, Log&, Clock&)>
        open;
};

// Lets GoogleTest print the store's name for the parameter.
void PrintTo(const Store& s, std::ostream* os) {
    *os << s.name;
}

class PreferencesContract : public test::TempDirTest, public ::testing::WithParamInterface<Store> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The base set-up must run first, because dir() is passed on here.
        prefs = GetParam().open(dir(), log, clock);
    }
    // The log and the clock are declared before prefs, so they are destroyed after the store that
    // was handed them.
    RecordingLog log;
    FakeClock clock;
    std::unique_ptr<Preferences> prefs;
};

TEST_P(PreferencesContract, AbsentKeyReadsEmpty) {
    // A missing int reads as 0 and a missing string as "", so has() is the way to tell an absent
    // key from a stored 0 or "".
    EXPECT_EQ(prefs->get_int("LQ"), 0);
    EXPECT_EQ(prefs->get_string("PlayerName"), "");
    EXPECT_FALSE(prefs->has("LQ"));
}

TEST_P(PreferencesContract, SettingTheOtherTypeReplacesTheValue) {
    prefs->set_int("k", 7);
    prefs->set_string("k", "seven");
    EXPECT_TRUE(prefs->has("k"));
    EXPECT_EQ(prefs->get_string("k"), "seven");
    // A key holds one value of one type. Asking for the other type gives the empty default;
    // nothing is converted.
    EXPECT_EQ(prefs->get_int("k"), 0);

    prefs->set_int("k", -3);
    EXPECT_EQ(prefs->get_int("k"), -3);
    EXPECT_EQ(prefs->get_string("k"), "");
}

TEST_P(PreferencesContract, RemoveAndClear) {
    prefs->set_int("a", 1);
    prefs->set_string("b", "x");
    prefs->remove("a");
    EXPECT_FALSE(prefs->has("a"));
    EXPECT_TRUE(prefs->has("b"));
    // Removing a key that was never set is allowed and logs no error, as the count at the end
    // confirms.
    prefs->remove("never-set");
    prefs->clear();
    EXPECT_FALSE(prefs->has("b"));
    EXPECT_EQ(log.error_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferencesContract,
                         ::testing::Values(Store{"Memory",
                                                 [](const std::filesystem::path&, Log&,
                                                    Clock&) -> std::unique_ptr<Preferences> {
                                                     return std::make_unique<MemoryPreferences>();
                                                 }},
                                           Store{"File",
                                                 [](const std::filesystem::path& dir, Log& log,
                                                    Clock& clock) -> std::unique_ptr<Preferences> {
                                                     return std::make_unique<FilePreferences>(
                                                         dir / "prefs.json", log, clock);
                                                 }}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- the file-backed store ---------------------------------------------------------------

class FilePreferencesTest : public test::TempDirTest {
protected:
    std::filesystem::path path() const { return dir() / "prefs.json"; }
    // Builds a new store over the same path on each call, as a restart of the program would.
    std::unique_ptr<FilePreferences> open() {
        return std::make_unique<FilePreferences>(path(), log, clock);
    }
    // What a fresh process would read back.
    PreferenceMap on_disk() const {
        // Goes straight to the file, past the store under test. A missing file becomes empty text,
        // which does not decode, so this fails the test unless a save has already happened.
        std::string why;
        auto map = decode_preferences(read_file(path()).value_or(""), why);
        EXPECT_TRUE(map) << why;
        return map.value_or(PreferenceMap{});
    }
    RecordingLog log;
    // The fixed time makes the names of files moved aside predictable: they end in
    // 20240229-235907.
    FakeClock clock{LocalDateTime{2024, 2, 29, 23, 59, 7}};
};

TEST_F(FilePreferencesTest, EveryChangeIsOnDiskWhenTheCallReturns) {
    auto prefs = open();
    prefs->set_int("LQ", 1000);
    EXPECT_EQ(on_disk().get_int("LQ"), 1000);
    prefs->set_string("PlayerName", "alice");
    EXPECT_EQ(on_disk().get_string("PlayerName"), "alice");
    prefs->remove("LQ");
    EXPECT_FALSE(on_disk().has("LQ"));
    // Clearing leaves a file that decodes to no values; on_disk() would report a failure if the
    // file were gone.
    prefs->clear();
    EXPECT_TRUE(on_disk().values().empty());
}

TEST_F(FilePreferencesTest, ABatchReachesTheDiskWholeWhenTheOutermostEnds) {
    auto prefs = open();
    // Saved outside the batch, so the disk holds a known old value, 1000, to compare with while
    // the batch is open.
    prefs->set_int("LQ", 1000);
    {
        PreferencesBatch outer(*prefs);
        prefs->set_int("LQ", 850);
        {
            // Batches nest, and the end of this one must not save: the disk would then hold a
            // half-finished change.
            PreferencesBatch inner(*prefs);
            prefs->set_int("PlayerLevel", 6);
        }
        EXPECT_EQ(prefs->get_int("PlayerLevel"), 6) << "reads see the batch at once";
        EXPECT_EQ(on_disk().get_int("LQ"), 1000) << "an inner batch's end saves nothing";
        EXPECT_FALSE(on_disk().has("PlayerLevel"));
    }
    // Both changes arrive together, the one from the inner batch included.
    EXPECT_EQ(on_disk().get_int("LQ"), 850);
    EXPECT_EQ(on_disk().get_int("PlayerLevel"), 6);
    // No temporary file is left behind by the saves.
    EXPECT_EQ(listing(), std::vector<std::string>{"prefs.json"});
}

TEST_F(FilePreferencesTest, ABatchThatChangesNothingWritesNothing) {
    auto prefs = open();
    {
        PreferencesBatch batch(*prefs);
        // The key was not there, so nothing changed and not even an empty file is created.
        prefs->remove("Absent");
    }
    EXPECT_TRUE(listing().empty());
}

TEST_F(FilePreferencesTest, SurvivesAReopen) {
    // The temporary store is gone at the end of this statement, so the next one has to get the
    // value from disk.
    open()->set_int("NightLevel", 12);
    {
        auto prefs = open();
        prefs->set_string("PlayerName", "bob");
        prefs->set_int("Gone", 1);
        // Set and then removed, each with its own save; the reopened store must see the later
        // state.
        prefs->remove("Gone");
    }
    auto reopened = open();
    EXPECT_EQ(reopened->get_int("NightLevel"), 12);
    EXPECT_EQ(reopened->get_string("PlayerName"), "bob");
    EXPECT_FALSE(reopened->has("Gone"));
    EXPECT_EQ(log.error_count(), 0u);
    EXPECT_EQ(listing(), std::vector<std::string>{"prefs.json"});
}

TEST_F(FilePreferencesTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    // In each case the text as a whole fails to decode. The third is well formed up to the number
    // 1e400, which spoils all of it, and its LQ is a string that must not be salvaged.
    const char* const cases[] = {
        "{\"LQ\": 10, \"secret\": \"s3cr3t-value\"",  // cut off mid-write
        "{\"LQ\": 10, \"secret\": \"s3cr3t-value",
        "{\"LQ\": \"s3cr3t-value\", \"IsFiveExp\": 1e400}",
        "[\"s3cr3t-value\"]",
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Starts each case in an empty directory. The clock stands still, so a file moved aside by
        // the previous case would still hold the name this one expects.
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        log.clear();
        ASSERT_FALSE(write_file_atomic(path(), text));

        auto prefs = open();
        EXPECT_FALSE(prefs->has("LQ"));
        // The total is checked as well as the errors, so an extra line of a lower level would be
        // noticed too.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.error_count(), 1u);
        const std::string line = log.errors().front();
        EXPECT_NE(line.find(path().string()), std::string::npos) << line;
        // The broken text holds a value that stands for private data; the message may give the
        // path but not the content.
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

        const std::string aside = "prefs.json.corrupt-20240229-235907";
        EXPECT_EQ(listing(), std::vector<std::string>{aside});
        // The file was moved, not rewritten, so everything in it can still be recovered by hand.
        EXPECT_EQ(read_file(dir() / aside), text);

        // The original path is free again, and saving works as usual without a further error.
        prefs->set_int("LQ", 5);
        EXPECT_EQ(on_disk().get_int("LQ"), 5);
        EXPECT_EQ(log.error_count(), 1u);
    }
}

// One key holding what the store cannot hold is not a corrupt file: that key reads as absent
// with one line naming it, and the next save writes every other key as it was.
TEST_F(FilePreferencesTest, AnUnreadableValueCostsOnlyItsKey) {
    // 1e300 fits a double but not an int, so the text parses and only LQ is lost.
    const std::string text = R"({"LQ": 1e300, "NightLevel": 3, "PlayerName": "s3cr3t"})";
    ASSERT_FALSE(write_file_atomic(path(), text));
    auto prefs = open();
    EXPECT_FALSE(prefs->has("LQ"));
    EXPECT_EQ(prefs->get_int("NightLevel"), 3);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string line = log.errors().at(0);
    // The line gives the key in quotes and the path, but not the value that was refused.
    EXPECT_NE(line.find("\"LQ\""), std::string::npos) << line;
    EXPECT_NE(line.find(path().string()), std::string::npos) << line;
    EXPECT_EQ(line.find("1e300"), std::string::npos) << line;
    EXPECT_EQ(listing(), std::vector<std::string>{"prefs.json"});  // nothing moved aside

    // A save writes the whole map, so LQ disappears from the file here while the other keys are
    // carried over.
    prefs->set_int("QDNums", 2);
    const PreferenceMap disk = on_disk();
    EXPECT_FALSE(disk.has("LQ"));
    EXPECT_EQ(disk.get_int("NightLevel"), 3);
    EXPECT_EQ(disk.get_string("PlayerName"), "s3cr3t");
    EXPECT_EQ(disk.get_int("QDNums"), 2);
    // The dropped key was reported at load; saving does not report it a second time.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(FilePreferencesTest, SecondCorruptionInTheSameSecondKeepsTheFirstOne) {
    ASSERT_FALSE(write_file_atomic(path(), "first"));
    // The returned store is thrown away; opening alone moves the bad file aside, which frees the
    // path for the next write.
    open();
    ASSERT_FALSE(write_file_atomic(path(), "second"));
    open();
    EXPECT_EQ(read_file(dir() / "prefs.json.corrupt-20240229-235907"), "first");
    // The stamp counts whole seconds and the clock has not moved, so the second file gets the
    // suffix -2 instead of overwriting the first.
    EXPECT_EQ(read_file(dir() / "prefs.json.corrupt-20240229-235907-2"), "second");
    EXPECT_EQ(log.error_count(), 2u);
}

// Saved progress is a few hundred bytes; a file past 1 MiB, or one without an end (a link to
// /dev/zero), is refused before it can fill memory, and kept as a broken file is.
TEST_F(FilePreferencesTest, FileOverOneMebibyteIsMovedAsideAsCorrupt) {
    // The prefix leaves the Pad string open, so each case can decide how the file goes on. c.read
    // says whether the store is expected to accept it.
    for (const test::SizeCapCase& c : test::mebibyte_cap_cases(R"({"LQ": 7, "Pad": ")")) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        log.clear();
        c.make(path());

        auto prefs = open();
        // 7 proves that the file was read; 0 is what an absent key gives in a store that started
        // empty.
        EXPECT_EQ(prefs->get_int("LQ"), c.read ? 7 : 0);
        if (c.read) {
            EXPECT_EQ(log.lines().size(), 0u);
            EXPECT_EQ(listing(), std::vector<std::string>{"prefs.json"});
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.error_count(), 1u);
        EXPECT_NE(log.errors().front().find(path().string()), std::string::npos);
        // The message states the limit, so a file that is too big can be told from one that is
        // malformed.
        EXPECT_NE(log.errors().front().find("1 MiB"), std::string::npos);
        EXPECT_EQ(listing(), std::vector<std::string>{"prefs.json.corrupt-20240229-235907"});
    }
}

TEST_F(FilePreferencesTest, UnreadableFileIsLeftAloneAndStoreStartsEmpty) {
    std::filesystem::create_directory(path());  // reading a directory fails, it is not corrupt
    // Failing to read says nothing about the content, so nothing is moved aside. The file may be
    // fine once the cause is gone, and the path must stay as it was.
    auto prefs = open();
    EXPECT_FALSE(prefs->has("x"));
    EXPECT_EQ(log.error_count(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(path()));
}

// A save that fails must be reported, keep the value in memory, and be retried by the next
// change once the disk is usable again.
struct SaveFailure {
    const char* name;
    // Returns false when this environment cannot produce the failure.
    std::function<bool(const std::filesystem::path& dir)> break_disk;
    // Has to undo break_disk far enough for a save to work again, though the old file need not
    // come back.
    std::function<void(const std::filesystem::path& dir)> repair_disk;
};

void PrintTo(const SaveFailure& f, std::ostream* os) {
    *os << f.name;
}

// Reuses the path, log and clock of the file store tests and adds the kind of failure as a
// parameter.
class FailedSave : public FilePreferencesTest, public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(FailedSave, IsLoggedAndTheValueKeptInMemory) {
    auto prefs = open();
    // A first save that works, so the store is known to be in step with the disk before it breaks.
    prefs->set_int("LQ", 1);
    // Skipping leaves the test before any check that would depend on the failure.
    if (!GetParam().break_disk(dir())) GTEST_SKIP() << "cannot make this failure here";

    prefs->set_int("LQ", 2);
    // The new value is not rolled back: the program keeps running with 2 although the disk does
    // not have it.
    EXPECT_EQ(prefs->get_int("LQ"), 2);
    EXPECT_TRUE(prefs->last_save_error());
    ASSERT_EQ(log.error_count(), 1u);
    EXPECT_NE(log.errors().front().find(path().string()), std::string::npos);

    // The disk is behind, so even setting the same value again must write.
    GetParam().repair_disk(dir());
    // Memory already holds 2, so comparing with memory alone would skip this write and the value
    // would never be saved. The store has to remember that a save is still owed.
    prefs->set_int("LQ", 2);
    // A save that works clears the error left by the failed one.
    EXPECT_FALSE(prefs->last_save_error());
    EXPECT_EQ(on_disk().get_int("LQ"), 2);

    // Once caught up, an unchanged value writes nothing, so a broken disk goes unnoticed.
    ASSERT_TRUE(GetParam().break_disk(dir()));
    prefs->set_int("LQ", 2);
    // The count is still 1, from the first failure. A write attempted on the broken disk would
    // have made it 2.
    EXPECT_EQ(log.error_count(), 1u);
    // Puts the disk back in order, so the temporary directory is not left read-only.
    GetParam().repair_disk(dir());
}

namespace fs = std::filesystem;

// The three cases fail in different ways: no right to create files, no directory to create them
// in, and a target that a file cannot replace.
INSTANTIATE_TEST_SUITE_P(
    Disks, FailedSave,
    ::testing::Values(
        SaveFailure{"ReadOnlyDirectory",
                    [](const fs::path& dir) {
                        // Replaces all permissions with read and search for the owner. Files in
                        // the directory can still be read, but no new one can be created, which is
                        // what the probe below tries.
                        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                        // Root ignores permissions; then this case proves nothing.
                        return write_file_atomic(dir / "probe", "x") ==
                               std::errc::permission_denied;
                    },
                    [](const fs::path& dir) { fs::permissions(dir, fs::perms::owner_all); }},
        SaveFailure{"DirectoryRemoved", [](const fs::path& dir) { return fs::remove_all(dir) > 0; },
                    [](const fs::path& dir) { fs::create_directories(dir); }},
        SaveFailure{"PathTakenByADirectory",
                    [](const fs::path& dir) {
                        // The saved file has to go first, because create_directory fails when a
                        // regular file already has that name.
                        fs::remove(dir / "prefs.json");
                        // True only if the directory was really created, which is what break_disk
                        // must report. It stays empty, so a plain remove is enough to repair the
                        // path.
                        return fs::create_directory(dir / "prefs.json");
                    },
                    [](const fs::path& dir) { fs::remove(dir / "prefs.json"); }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace engine
