#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/server/harness.h"

namespace server {
namespace {

using namespace server::test;

TEST(ServerProcess, BadOptionsAreOneLineAndExit2) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--db", "memory:", "--threads", "none"},
             {"--listen", "127.0.0.1:0"},
             {"--db", "memory:", "--bogus", "1"},
         }) {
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
    for (const int fd : {busy, idle}) {
        send_all(fd, request);
        ASSERT_EQ(status_of(read_response(fd, 10)), 200);
    }
    // Half a request, sent before the signal: on loopback it has arrived when send returns.
    send_all(busy, request.substr(0, 25));
    p.signal(SIGTERM);

    bool closed = false;
    EXPECT_EQ(read_until_close(idle, 10, &closed), "");
    EXPECT_TRUE(closed);
    bool refused = false;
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

    send_all(busy, request.substr(25));
    const std::string reply = read_until_close(busy, 10, &closed);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_EQ(body_of(reply), "0");
    EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
    EXPECT_TRUE(closed);
    EXPECT_EQ(p.wait_exit(20), 0);
    close(busy);
    close(idle);
}

}  // namespace
}  // namespace server
