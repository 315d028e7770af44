/*
 * Runs the server program as a child process and judges it from outside, by exit code, output text
 * and HTTP replies. run_server takes a command that ends by itself and yields its code, out and
 * err. ServerProcess holds one that keeps serving: a test checks ready() before it uses port(),
 * then stops the server with SIGTERM and waits for exit code 0 where the ending matters. Listening
 * on port 0 lets the system pick a free port, so servers can run side by side.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fresh_database.h"
#include "tests/server/harness.h"

namespace server {
namespace {

using namespace server::test;

TEST(ServerProcess, BadOptionsAreOneLineAndExit2) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--db", "memory:", "--threads", "none"},
             {"--listen", "127.0.0.1:0", "--db", "mysql://x"},
             {"--db", "memory:", "--bogus", "1"},
         }) {
        // The option at fault is next to last in each list, its value last: the trace reads
        // "--threads", "--db" or "--bogus".
        SCOPED_TRACE(args[args.size() - 2]);
        const RunResult r = run_server(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.starts_with("vantorel-server: ")) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
}

TEST(ServerProcess, SaysWhenReadyAndTakesTheUpgradeSetting) {
    ServerProcess p({"--listen", "127.0.0.1:0", "--db", "memory:", "--upgrade", "1"});
    ASSERT_TRUE(p.ready()) << p.ready_line();
    const std::string reply = exchange(
        p.port(), "GET /vantorelupgrade/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The reply repeats the value given to --upgrade; the next test leaves the option out and gets
    // "0".
    EXPECT_EQ(body_of(reply), "1");
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait_exit(20), 0);
}

TEST(ServerProcess, SigtermDrainsTheRequestInFlightAndClosesIdleOnes) {
    ServerProcess p(
        {"--listen", "127.0.0.1:0", "--db", "memory:", "--threads", "2", "--read-timeout", "20"});
    ASSERT_TRUE(p.ready()) << p.ready_line();
    const std::string request = "GET /vantorelupgrade/ HTTP/1.1\r\nHost: x\r\n\r\n";
    const int busy = connect_to(p.port());
    const int idle = connect_to(p.port());
    // A full exchange on both connections first shows that the server has accepted them, since
    // connect alone can succeed while a connection still waits in the listen queue. Without a
    // "Connection: close" header, HTTP/1.1 keeps both open afterwards.
    for (const int fd : {busy, idle}) {
        send_all(fd, request);
        ASSERT_EQ(status_of(read_response(fd, 10)), 200);
    }
    // Half a request, sent before the signal: on loopback it has arrived when send returns.
    send_all(busy, request.substr(0, 25));
    p.signal(SIGTERM);

    bool closed = false;
    // An empty result with closed set means the idle connection ended without a stray byte, such
    // as an error reply.
    EXPECT_EQ(read_until_close(idle, 10, &closed), "");
    EXPECT_TRUE(closed);
    bool refused = false;
    // The listener may close a little after the signal, so connecting is retried up to 200 times
    // with 10 ms pauses, about two seconds in all. A connection that still gets through is closed
    // at once.
    for (int i = 0; i < 200 && !refused; ++i) {
        const int fd = connect_to(p.port());
        refused = fd < 0;
        if (fd >= 0) {
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(p.wait_exit(0.2).has_value());  // still waiting on the half request

    // The first 25 characters ended in "HTT", so this continues with "P/1.1" and completes the
    // request line and headers.
    send_all(busy, request.substr(25));
    const std::string reply = read_until_close(busy, 10, &closed);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_EQ(body_of(reply), "0");
    // The request did not ask for closing, so this header comes from the server, telling the
    // client that the connection ends with this reply.
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_TRUE(closed);
    EXPECT_EQ(p.wait_exit(20), 0);
    close(busy);
    close(idle);
}

// Gives each test its own directory and a database address inside it. SetUp only composes the
// address; the file appears when a server first opens it.
class DauCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/vantorel-dau-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        db_ = "sqlite:" + dir_ + "/v.db";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string dir_;
    std::string db_;
};

TEST_F(DauCommand, CountsTheDaysDistinctStartingDevices) {
    {
        ServerProcess p({"--listen", "127.0.0.1:0", "--db", db_});
        ASSERT_TRUE(p.ready()) << p.ready_line();
        // Three starts from two devices: "a" repeats, so the expected count is 2, not 3.
        for (const char* device : {"a", "b", "a"}) {
            const std::string reply =
                exchange(p.port(), std::string("GET /logstores/dau/track?APIVersion=0.6.0&") +
                                       "account_id=" + device +
                                       "&event=start HTTP/1.1\r\nHost: x\r\n"
                                       "Connection: close\r\n\r\n");
            ASSERT_EQ(status_of(reply), 200) << reply;
        }
        // The server has to be gone before the command reads the file, so that the count is taken
        // from what was stored on disk.
        p.signal(SIGTERM);
        ASSERT_EQ(p.wait_exit(20), 0);
    }
    RunResult r = run_server({"dau", "--db", db_});  // today, as the server counted them
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    // Also covers the "--db=value" spelling and a real leap day; a valid date without any starts
    // prints 0 and still succeeds.
    r = run_server({"dau", "--db=" + db_, "--date", "2024-02-29"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0\n");
}

TEST_F(DauCommand, ABadDateOrDatabaseIsOneLineAndExit2) {
    {
        ServerProcess p({"--listen", "127.0.0.1:0", "--db", db_});  // makes the file
        ASSERT_TRUE(p.ready()) << p.ready_line();
        p.signal(SIGTERM);
        ASSERT_EQ(p.wait_exit(20), 0);
    }
    // The dates cover days missing from the calendar (2026 is no leap year), a month 13, and wrong
    // shapes: a one-digit month, no dashes, a sign in place of a digit. The rest are a missing
    // value, unusable databases and an unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {"--db", db_, "--date", "2026-02-29"},
        {"--db", db_, "--date", "2026-04-31"},
        {"--db", db_, "--date", "2026-13-01"},
        {"--db", db_, "--date", "2026-1-01"},
        {"--db", db_, "--date", "20260101"},
        {"--db", db_, "--date", "+026-01-01"},
        {"--db", db_, "--date"},
        {"--db", "sqlite:" + dir_ + "/missing.db"},
        {"--db", "sqlite:" + dir_},
        {"--db", "memory:"},
        {"--db", "mysql://x"},
        {"--date", "2026-01-01"},  // the default file, which is not here
        {"--db", db_, "--verbose"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.back());
        std::vector<std::string> full = {"dau"};
        full.insert(full.end(), args.begin(), args.end());
        const RunResult r = run_server(full);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("vantorel-server: dau: ")) << r.err;
        // The first newline being the last character means exactly one line. Empty output would
        // pass this check alone, as npos equals 0 - 1, but the prefix check above rules that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // A failed count must not leave a new, empty database behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing.db"));
}

// Servers behind one balancer share the PostgreSQL database and nothing else: B's ranking cache
// is its own, so A's write shows on B once B's copy expires.
TEST(PostgresqlScaleOut, TwoServersOnOneDatabaseAgreeWithinASecond) {
    using Clock = std::chrono::steady_clock;
    // Declared before the servers, so it is destroyed after them and the database outlives both.
    const FreshDatabase db(StoreKind::kPostgres);
    ServerProcess a({"--listen", "127.0.0.1:0", "--db", db.uri()});
    ServerProcess b({"--listen", "127.0.0.1:0", "--db", db.uri()});
    ASSERT_TRUE(a.ready()) << a.ready_line();
    ASSERT_TRUE(b.ready()) << b.ready_line();
    // Opens a new connection for each call. The status check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    const auto get = [](const ServerProcess& p, const std::string& path) {
        const std::string reply =
            exchange(p.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(status_of(reply), 200) << path << ": " << reply;
        return body_of(reply);
    };

    // Progress is never cached: B hands over at once what A stored.
    EXPECT_EQ(get(b, "/vantorelinherit/dev_1"), "0");
    EXPECT_EQ(get(a, "/vantorelstore/dev_1-6-120-9-3"), "ok");
    EXPECT_EQ(get(b, "/vantorelinherit/dev_1"), "6-120-9-3");

    struct Board {
        std::string upload, ranking, shown;
    };
    // The escapes are the UTF-8 bytes of 剑仙; the ranking shows the decoded name and the score,
    // without the device id.
    for (const Board& board :
         {Board{"/vantorelnight/dev_1-%E5%89%91%E4%BB%99-7", "/vantorelnightranking/", "剑仙:7"},
          Board{"/vantorelbossreducehp/dev_1-%E5%89%91%E4%BB%99-9000", "/vantorelbossranking/",
                "剑仙:9000"}}) {
        SCOPED_TRACE(board.ranking);
        // Taken before the request that fills B's copy, so the age computed from it is never less
        // than the real one.
        const auto warming = Clock::now();
        EXPECT_EQ(get(b, board.ranking), "");  // B's copy is warm and empty
        EXPECT_EQ(get(a, board.upload), "ok");
        const auto written = Clock::now();
        EXPECT_EQ(get(a, board.ranking), board.shown);  // the writer's own copy was dropped

        const auto first_look = Clock::now();
        int stale = 0;
        std::string seen;
        // Asks before looking at the clock, so B is read at least once. The 1500 ms limit leaves
        // slack above the one second expected.
        while ((seen = get(b, board.ranking)) != board.shown &&
               Clock::now() - written < std::chrono::milliseconds(1500)) {
            ++stale;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - written);
        EXPECT_EQ(seen, board.shown) << "B still differs " << ms.count() << " ms after the write";
        ::testing::Test::RecordProperty(board.ranking.substr(1, board.ranking.size() - 2) + "_ms",
                                        static_cast<int>(ms.count()));
        std::printf("%s: B matched A %lld ms after the write (%d stale replies)\n",
                    board.ranking.c_str(), static_cast<long long>(ms.count()), stale);
        // A first look well inside the second of B's copy must have been served from it.
        if (first_look - warming < std::chrono::milliseconds(500)) {
            // On a slow run the copy may already have expired by the first look, so stale replies
            // are demanded only within 500 ms.
            EXPECT_GT(stale, 0);
        }
    }
}

}  // namespace
}  // namespace server
