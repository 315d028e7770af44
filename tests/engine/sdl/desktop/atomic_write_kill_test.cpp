// write_file_atomic against the hardest stop there is: a child process writes versions of a
// large file in a loop and is killed with SIGKILL at a random moment. Whatever the moment,
// the file must afterwards hold one whole version - never a torn one, never none once one
// has been written.
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

constexpr int kRounds = 30;
constexpr std::size_t kMiB = 1u << 20;

std::uint64_t fnv1a(std::string_view data) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : data) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// "round R write W size N sum S\n", then N bytes of "<R.W>" repeated. Sizes differ from one
// version to the next, so a mix of two cannot pass for either.
std::string version(int round, int write) {
    const std::size_t size =
        kMiB + static_cast<std::size_t>(round * 7919 + write * 104729) % (3 * kMiB);
    std::string payload = "<" + std::to_string(round) + "." + std::to_string(write) + ">";
    while (payload.size() < size) payload += payload;
    payload.resize(size);
    char header[96];
    std::snprintf(header, sizeof header, "round %d write %d size %zu sum %016" PRIx64 "\n", round,
                  write, size, fnv1a(payload));
    return header + payload;
}

struct Version {
    int round = -1;
    int write = -1;
};

// The version text holds, or nullopt when it is not one whole version.
std::optional<Version> whole_version(const std::string& text) {
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return std::nullopt;
    Version v;
    std::size_t size = 0;
    std::uint64_t sum = 0;
    if (std::sscanf(text.c_str(), "round %d write %d size %zu sum %" SCNx64, &v.round, &v.write,
                    &size, &sum) != 4) {
        return std::nullopt;
    }
    const std::string_view payload = std::string_view(text).substr(end + 1);
    if (payload.size() != size || fnv1a(payload) != sum) return std::nullopt;
    return v;
}

// Made before the fork, so the child spends its short life writing.
constexpr int kVersionsPerRound = 4;

// mkostemp's name for a temporary file beside save.bin.
bool is_temporary_name(const std::string& name) {
    const std::string prefix = ".save.bin.tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

[[noreturn]] void keep_writing(const std::filesystem::path& path,
                               const std::vector<std::string>& versions) {
    alarm(10);  // never outlive a parent that failed to kill it
    for (std::size_t i = 0;; ++i) (void)write_file_atomic(path, versions[i % versions.size()]);
}

using AtomicWriteUnderKill = test::TempDirTest;

TEST_F(AtomicWriteUnderKill, FileIsAlwaysOneWholeVersion) {
    const auto path = dir() / "save.bin";
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    std::optional<Version> last;
    int changes = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> versions;
        for (int w = 0; w < kVersionsPerRound; ++w) versions.push_back(version(round, w));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) keep_writing(path, versions);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        std::error_code ec;
        const std::optional<std::string> text = read_file(path, ec);
        if (!text) {
            ASSERT_FALSE(last) << "the file vanished after it existed (" << ec.message() << ")";
            EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
            continue;
        }
        const std::optional<Version> now = whole_version(*text);
        ASSERT_TRUE(now) << "torn file of " << text->size() << " bytes";
        // The old version or one of a later round, never an earlier round's.
        if (last) {
            ASSERT_GE(now->round, last->round);
        }
        if (!last || now->round != last->round || now->write != last->write) ++changes;
        last = now;
    }
    // Otherwise every kill came before the first rename, and nothing was tested.
    EXPECT_GT(changes, 1);

    // A kill between creating the temporary file and renaming it leaves that file behind:
    // nothing removes it later. Each has a fresh name, so it never disturbs a later write.
    std::vector<std::string> before = listing();
    int leftovers = 0;
    for (const std::string& name : before) {
        if (name == "save.bin") continue;
        EXPECT_TRUE(is_temporary_name(name)) << name;
        ++leftovers;
    }
    EXPECT_LE(leftovers, kRounds);
    ASSERT_FALSE(write_file_atomic(path, "after the kills"));
    EXPECT_EQ(read_file(path), "after the kills");
    EXPECT_EQ(listing(), before) << "the write itself left something behind";
    std::printf("%d versions seen, %d temporary files left by kills\n", changes, leftovers);
}

}  // namespace
}  // namespace engine
