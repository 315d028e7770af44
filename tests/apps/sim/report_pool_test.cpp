// The report's child processes: the pool on small real programs, and a whole report against a
// stand-in simulator that writes canned event logs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report.h"
#include "report_pool.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, so comparing the result with "" does not
// tell a missing file from an empty one.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own new directory, removed again afterwards. The aliases below reuse this
// one fixture under two suite names, so a change here reaches both the pool tests and the
// whole-report tests.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string;
        // afterwards it holds the real directory name, which is why it is read again for dir.
        std::string pattern = (fs::path(::testing::TempDir()) / "vantorel-report-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // With an error_code remove_all reports failure instead of throwing, so a leftover that
        // cannot be deleted does not fail a test that passed.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

using ReportPool = TempDir;

// Seven jobs share two slots, so later jobs must wait for earlier ones to end. The table mixes
// success, plain failure, stderr output and death by signal, and each result must still land at
// the index of its job.
TEST_F(ReportPool, RunsMoreJobsThanSlotsAndTellsHowEachEnded) {
    struct Case {
        std::vector<std::string> argv;
        bool ok;
        // Not compared when the child is killed by a signal, since there is no exit status then;
        // the -1 in that row only fills the field.
        int exit_code;
        int signal;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"/bin/true"}, true, 0, 0, "", ""},
        {{"/bin/false"}, false, 1, 0, "", ""},
        {{"echo", "a b", "<c>"}, true, 0, 0, "a b <c>\n", ""},  // found in PATH, no shell
        {{"/bin/sh", "-c", "echo why >&2; exit 3"}, false, 3, 0, "", "why\n"},
        {{"/bin/sh", "-c", "kill -9 $$"}, false, -1, SIGKILL, "", ""},
        {{"/bin/true"}, true, 0, 0, "", ""},
        {{"/bin/true"}, true, 0, 0, "", ""},
    };
    std::vector<ChildJob> jobs;
    // Each job gets its own pair of output files named by index, so children running at the same
    // time cannot mix their text.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        jobs.push_back({cases[i].argv, (dir / (std::to_string(i) + ".out")).string(),
                        (dir / (std::to_string(i) + ".err")).string()});
    std::mutex lock;
    // A multiset keeps duplicates: a job reported twice would show up here, where a plain set
    // would hide it. It also sorts, so the order in which children finish does not matter.
    std::multiset<std::size_t> seen;
    const auto results = run_children(jobs, 2, [&](std::size_t i, const ChildResult&) {
        // The lock keeps the set intact even if callbacks arrive from more than one thread.
        std::lock_guard<std::mutex> hold(lock);
        seen.insert(i);
    });
    // Fatal on purpose, as the loop below indexes results by case number.
    ASSERT_EQ(results.size(), std::size(cases));
    EXPECT_EQ(seen, (std::multiset<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.argv.back());
        EXPECT_TRUE(results[i].started);
        EXPECT_EQ(results[i].ok(), c.ok);
        if (c.signal == 0) {
            EXPECT_EQ(results[i].exit_code, c.exit_code);
        }
        EXPECT_EQ(results[i].signal, c.signal);
        EXPECT_EQ(read_text(jobs[i].stdout_path), c.out);
        EXPECT_EQ(read_text(jobs[i].stderr_path), c.err);
    }
    EXPECT_EQ(results[1].describe(), "exit status 1");
    // rfind with position 0 is a prefix test, so whatever follows the signal number is left open.
    EXPECT_EQ(results[4].describe().rfind("killed by signal 9", 0), 0u);
}

// Covers two ways a job cannot start, a path that does not exist and an empty argument list,
// together with a slot count of 0, no callback and empty output paths. The call must still return
// one result per job, each not ok and with a reason to show.
TEST_F(ReportPool, AProgramThatCannotRunIsAFailureNotACrash) {
    const std::vector<ChildJob> jobs = {{{(dir / "no-such-program").string()}, "", ""},
                                        {{}, "", ""}};
    const auto results = run_children(jobs, 0, {});
    ASSERT_EQ(results.size(), 2u);
    for (const ChildResult& r : results) {
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.describe().empty());
    }
    EXPECT_NE(results[0].describe().find("no-such-program"), std::string::npos);
}

// Stands in for the sim: checks the flags it is given, then writes a log by seed - seed 1
// wins, seed 2 dies at 12.5 s, seed 3 fails with a message on stderr.
const char* const kFakeSim = R"(#!/bin/sh
night=; seed=; events=; steer=; seconds=
while [ $# -gt 0 ]; do
  case "$1" in
    --night) night=$2; shift ;;
    --seed) seed=$2; shift ;;
    --events) events=$2; shift ;;
    --steer) steer=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --screen|--pick|--cultivation|--content) shift ;;
    *) echo "unexpected $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$steer" = circle ] && [ "$seconds" = 60 ] || { echo "bad flags" >&2; exit 2; }
case "$seed" in
  1) printf '%s\n' '{"t":0,"ev":"pick","no":4,"level":0}' \
       '{"t":0,"ev":"sample","hp":100,"hp_max":100,"enemies":2,"level":0}' \
       '{"t":1,"ev":"hit","weapon":4,"damage":10,"target":"Pig"}' \
       '{"t":1,"ev":"kill","kind":"Pig"}' \
       '{"t":60,"ev":"gameover","mode":0,"reward":5}' > "$events" ;;
  2) printf '%s\n' '{"t":0,"ev":"sample","hp":100,"hp_max":100,"enemies":2,"level":0}' \
       '{"t":12.5,"ev":"hurt","h":200,"hp":0}' > "$events"
     printf '{"t":12.5,"ev":"gameo' >> "$events" ;;
  *) echo "night $night seed $seed broke <here>" >&2; exit 3 ;;
esac
echo "ended: whatever"
)";

using ReportRun = TempDir;

// Drives run_report end to end with real child processes. Night 0 is listed twice, so two distinct
// nights by three seeds give six runs; seed 3 fails on each night, which makes two failures.
TEST_F(ReportRun, FailedChildIsReportedAndTheRestIsWritten) {
    const fs::path sim = dir / "fake-sim";
    {
        // The inner block closes the stream before the script is run; otherwise its text could
        // still sit in the buffer, and a file open for writing may be refused for execution.
        std::ofstream out(sim);
        out << kFakeSim;
    }
    // The script is started as a program, so it needs the execute bit.
    ASSERT_EQ(chmod(sim.c_str(), 0755), 0);
    ReportOptions o;
    o.dir = (dir / "out").string();
    o.nights = {0, 5, 0};
    o.seeds = 3;
    o.jobs = 2;
    // The script exits with status 2 unless it receives 60 seconds and circle steering, so
    // changing either option makes every run fail. This is how the test checks that the options
    // reach the child.
    o.run.seconds = 60;
    o.run.steer = Steer::Circle;
    o.progress = ProgressStyle::Lines;
    std::ostringstream progress;
    std::string error;
    // Status 1 means that runs failed but the report was written; the refusal test below gets 2
    // when no report can be made.
    EXPECT_EQ(run_report(o, sim.string(), progress, error), 1);
    EXPECT_NE(error.find("2 of 6 runs failed"), std::string::npos) << error;
    EXPECT_NE(error.find("night 5 seed 3: exit status 3"), std::string::npos) << error;
    EXPECT_NE(error.find("broke <here>"), std::string::npos) << error;
    EXPECT_NE(progress.str().find("runs 6/6"), std::string::npos) << progress.str();

    const fs::path out = dir / "out";
    // A child's stdout is kept in a text file named after its night and seed.
    EXPECT_EQ(read_text(out / "runs" / "night-0-seed-1.txt"), "ended: whatever\n");
    // The last argument turns parse exceptions off: bad text gives a discarded value, which the
    // next line checks before anything is indexed.
    const auto j = nlohmann::json::parse(read_text(out / "report.json"), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    ASSERT_EQ(j["runs"].size(), 6u);
    ASSERT_EQ(j["nights"].size(), 2u);  // night 0 named twice runs once
    for (const auto& night : j["nights"]) {
        SCOPED_TRACE(night["night"].dump());
        EXPECT_EQ(night["survived"], 1);
        EXPECT_EQ(night["died"], 1);
        EXPECT_EQ(night["failed"], 1);
        // Seed 2 dies at 12.5 s, inside the first 30-second bin.
        EXPECT_EQ(night["deaths"]["counts"][0], 1);
        // The winning log holds a single hit, 10 damage by weapon 4, so that weapon has 10 / 10 of
        // the damage in wins.
        EXPECT_DOUBLE_EQ(night["damage_share"]["wins"][4].get<double>(), 1.0);
        // Only seed 1 logs a pick; seed 2 has none and seed 3 failed.
        EXPECT_EQ(night["runs_with"][4], 1);
    }
    // Runs are ordered by night, then seed, so index 1 is night 0, seed 2. Its last line breaks
    // off inside a string and counts as the one bad line, while the death before it is still read.
    EXPECT_EQ(j["runs"][1]["bad_lines"], 1);
    EXPECT_DOUBLE_EQ(j["runs"][1]["death_t"].get<double>(), 12.5);
    const std::string page = read_text(out / "index.html");
    EXPECT_NE(page.find("broke &lt;here&gt;"), std::string::npos);
}

// Text from outside - the screen name, the content path, a child's stderr - need not be valid
// UTF-8, and the end of a long stderr is cut at a byte count. The report is still written,
// valid throughout: bad bytes become U+FFFD and the cut falls between characters.
TEST_F(ReportRun, TextThatIsNotUtf8IsReplacedAndTheReportStillWritten) {
    const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
    std::string long_tail;
    // With "ab\n" added the text has 4503 bytes, so its last 4000 begin at byte 503, inside the
    // character that starts at 501. Dropping the newline moves the start to 502, still inside it.
    for (int i = 0; i < 1500; ++i) long_tail += "名";  // 3 bytes each: 4000 falls mid-character
    struct Case {
        const char* name;
        std::string screen, content, child_stderr;
        std::string want_screen, want_content;
        std::string failure_has;
        // False for the cut case, which shows that the cut moves to a character boundary and does
        // not leave a half character to be replaced.
        bool failure_replaced;  // U+FFFD may appear in the failure
    };
    const Case cases[] = {
        {"screen name", "Fir\xffst", "", "oops\n", "Fir" + kBad + "st", "", "oops", false},
        {"content path", "FirstScene", "/c\xe5\x90", "oops\n", "FirstScene", "/c" + kBad, "oops",
         false},
        {"stderr tail cut mid-character", "FirstScene", "", long_tail + "ab\n", "FirstScene", "",
         "...名名名", false},
        {"stderr not UTF-8", "FirstScene", "", "bad \xff byte\n", "FirstScene", "",
         "bad " + kBad + " byte", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir / c.name;
        fs::create_directories(root);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the script reads them. Keeping them in a file spares the script from quoting them.
        std::ofstream(root / "stderr.bin", std::ios::binary) << c.child_stderr;
        const fs::path sim = root / "failing-sim";
        // The case names contain spaces, hence the quotes around the path.
        std::ofstream(sim) << "#!/bin/sh\ncat '" << (root / "stderr.bin").string()
                           << "' >&2\nexit 3\n";
        ASSERT_EQ(chmod(sim.c_str(), 0755), 0);
        ReportOptions o;
        o.dir = (root / "out").string();
        o.nights = {0};
        o.seeds = 1;
        o.run.screen = c.screen;
        o.run.content_dir = c.content;
        o.progress = ProgressStyle::Lines;
        std::ostringstream progress;
        std::string error;
        // Stays -1 if run_report throws, so the check below skips the rest of this case and goes
        // on with the next.
        int status = -1;
        EXPECT_NO_THROW(status = run_report(o, sim.string(), progress, error));
        EXPECT_EQ(status, 1) << error;
        if (status != 1) continue;

        const auto j =
            nlohmann::json::parse(read_text(root / "out" / "report.json"), nullptr, false);
        // The JSON parser rejects strings that are not UTF-8, so this one check covers both syntax
        // and encoding.
        EXPECT_FALSE(j.is_discarded()) << "report.json is not valid JSON (or not UTF-8)";
        if (j.is_discarded()) continue;
        EXPECT_EQ(j["options"]["screen"], c.want_screen);
        const std::string content = j["options"]["content"];
        // Only the beginning is compared: the broken two-byte sequence must give at least one
        // U+FFFD, and how many follow is left open. An empty expectation matches anything.
        EXPECT_EQ(content.substr(0, c.want_content.size()), c.want_content);
        const std::string failure = j["runs"][0]["failure"];
        EXPECT_NE(failure.find(c.failure_has), std::string::npos) << failure;
        EXPECT_EQ(failure.find(kBad) != std::string::npos, c.failure_replaced) << failure;
        // Dumping refuses text that is not UTF-8.
        const std::string page = read_text(root / "out" / "index.html");
        EXPECT_NO_THROW((void)nlohmann::json(page).dump());
        EXPECT_NE(page.find(c.want_screen), std::string::npos);
    }
}

// Both refusals return 2: a folder below a regular file, which cannot be created, and an empty
// list of nights even though the folder is fine.
TEST_F(ReportRun, RefusesAFolderItCannotMake) {
    const fs::path blocker = dir / "file";
    std::ofstream(blocker) << "x";
    ReportOptions o;
    o.dir = (blocker / "sub").string();
    o.seeds = 1;
    std::ostringstream progress;
    std::string error;
    EXPECT_EQ(run_report(o, "/bin/true", progress, error), 2);
    EXPECT_NE(error.find("sub"), std::string::npos) << error;
    o.dir = (dir / "ok").string();
    o.nights.clear();
    EXPECT_EQ(run_report(o, "/bin/true", progress, error), 2);
}

}  // namespace
}  // namespace sim
