#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/headless/recording_log.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/sdl/desktop/curl_http.h"
#include "protocol/protocol.h"
#include "tests/server/harness.h"

namespace server {
namespace {

using namespace server::test;

// curl honours proxy variables; the loopback server must be reached directly. Cleared before
// main, while no thread can be reading the environment.
[[maybe_unused]] const bool kNoProxy = [] {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    return true;
}();

// The game's own client against a real server.
class GameClientTest : public ::testing::Test {
protected:
    engine::HttpResult get(const std::string& path) {
        bool done = false;
        engine::HttpResult result;
        engine::HttpCall call = http.get(server.url(path), [&](const engine::HttpResult& r) {
            done = true;
            result = r;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(done) << path;
        EXPECT_NE(result.body, "Error") << path;  // the game would take it for a failure
        return result;
    }
    std::string body(const std::string& path) {
        const auto r = get(path);
        EXPECT_EQ(r.status, 200) << path << ": " << r.body;
        return r.body;
    }

    MemoryStore store;
    InProcessServer server{store};
    engine::MainThreadQueue queue;
    engine::RecordingLog log;
    engine::CurlHttp http{queue, log, engine::HttpTimeouts{10.0, 20.0}};
};

TEST_F(GameClientTest, ProgressGoesUpAndComesBack) {
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "0");
    body(protocol::build_path(protocol::kStorePath, {"dev_1", "6", "120", "9", "3"}));
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "6-120-9-3");
    body("/vantorelstore/dev_1-0-0-1-0");
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "0-0-1-0");
    EXPECT_EQ(body("/vantorelinherit/dev_2"), "0");
    EXPECT_EQ(body("/vantorelupgrade/"), "0");
    EXPECT_EQ(body("/healthz"), "ok");
}

TEST_F(GameClientTest, NamesArriveAsOneSegmentAndComeBackCleaned) {
    struct Case {
        std::string device, name, shown;
    };
    const std::vector<Case> cases = {
        {"d1", "a b/c", "a b/c"},
        {"d2", "", std::string(protocol::kNamelessPlayer)},
        {"d3", "剑:仙+一-号", "剑仙一号"},
        {"d4", "50% ?#&", "50% ?#&"},
    };
    int night = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body(protocol::build_path(protocol::kNightPath,
                                  {c.device, c.name, std::to_string(night--)}));
        body(protocol::build_path(protocol::kBossPath, {c.device, c.name, "9223372036854775807"}));
    }
    const auto nights = protocol::parse_ranking(body("/vantorelnightranking/"));
    const auto bosses = protocol::parse_ranking(body("/vantorelbossranking/"));
    ASSERT_EQ(nights.size(), 1u);
    ASSERT_EQ(nights[0].size(), cases.size());
    ASSERT_EQ(bosses[0].size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(nights[0][i], (protocol::RankingLine{cases[i].shown, std::to_string(20 - i)}));
        // Equal damage: the earlier record ranks first.
        EXPECT_EQ(bosses[0][i], (protocol::RankingLine{cases[i].shown, "9223372036854775807"}));
    }
}

TEST_F(GameClientTest, BadInputIs400AndStoresNothing) {
    for (const char* path : {
             "/vantorelstore/dev_1-6-120-9",
             "/vantorelstore/dev_1-6-120-9-x",
             "/vantorelstore/dev_1-6-120-9-2147483648",
             "/vantorelstore/bad.id-6-120-9-3",
             "/vantorelnight/dev_1-n-0",
             "/vantorelnight/dev_1-n-99999999999999999999",
             "/vantorelbossreducehp/dev_1-n-9223372036854775808",
             "/vantorelbossreducehp/dev_1-n--1",
             "/vantorelinherit/dev%zz",
             "/vantorelupgrade/1",
         }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path).status, 400);
    }
    EXPECT_EQ(get("/vantorelsomething/").status, 404);
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "0");
    EXPECT_EQ(body("/vantorelnightranking/"), "");
    EXPECT_EQ(body("/vantorelbossranking/"), "");
}

TEST_F(GameClientTest, EachRequestIsOneAccessLogLine) {
    body("/vantorelupgrade/");
    get("/vantorelnight/dev_1-n-0");
    body(
        "/logstores/dau/"
        "track?APIVersion=0.6.0&account_id=dev_1&package_name=p&app_name=a&event=start");
    const std::string text = server.log();
    EXPECT_NE(text.find("127.0.0.1:"), std::string::npos) << text;
    EXPECT_NE(text.find("\"GET /vantorelupgrade/\" 200 "), std::string::npos) << text;
    EXPECT_NE(text.find("\"GET /vantorelnight/dev_1-n-0\" 400 "), std::string::npos) << text;
    // The query (with the device id) stays out of the log.
    EXPECT_NE(text.find("\"GET /logstores/dau/track\" 200 "), std::string::npos) << text;
    EXPECT_EQ(text.find("account_id"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find("ms\n"), std::string::npos);
}

// What only a plain socket can send.
class RawHttpTest : public ::testing::Test {
protected:
    static ServerConfig config() {
        ServerConfig c;
        c.read_timeout_seconds = 0.5;
        return c;
    }
    MemoryStore store;
    InProcessServer server{store, config()};
};

TEST_F(RawHttpTest, MethodsAndSizes) {
    const std::string host = "Host: x\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"get", "GET /vantorelupgrade/ HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200},
        {"post with a body",
         "POST /vantorelstore/d-1-1-1-1 HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello",
         405},
        {"put", "PUT /vantorelupgrade/ HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 405},
        {"head", "HEAD /healthz HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 405},
        {"target of 2048",
         "GET /" + std::string(2047, 'a') + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         404},
        {"target of 2049",
         "GET /" + std::string(2048, 'a') + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
         414},
        {"target of 20000", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
         414},
        {"fields of 8 KB",
         "GET /healthz HTTP/1.1\r\nX: " + std::string(8000, 'b') + "\r\n" + host +
             "Connection: close\r\n\r\n",
         200},
        {"fields over 8 KB",
         "GET /healthz HTTP/1.1\r\nX: " + std::string(8200, 'b') + "\r\n" + host + "\r\n", 431},
        {"fields far over 8 KB",
         "GET /healthz HTTP/1.1\r\nX: " + std::string(30000, 'b') + "\r\n" + host + "\r\n", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = exchange(server.port(), c.request);
        EXPECT_EQ(status_of(reply), c.status) << reply.substr(0, 200);
    }
    // The store was never reached through the POST.
    EXPECT_FALSE(store.progress("d").has_value());
}

TEST_F(RawHttpTest, AConnectionIsReusedUntilItSendsABody) {
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /vantorelupgrade/ HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(body_of(read_response(fd, 5)), "0");
    send_all(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    bool closed = false;
    const std::string reply = read_until_close(fd, 5, &closed);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_TRUE(closed);  // the body was never read, so the connection cannot go on
    close(fd);
}

TEST_F(RawHttpTest, SlowAndIdleConnectionsAreClosed) {
    for (const std::string& sent : {std::string(), std::string("GET /healthz HTTP/1.1\r\nHo")}) {
        SCOPED_TRACE(sent);
        const int fd = connect_to(server.port());
        ASSERT_GE(fd, 0);
        send_all(fd, sent);
        bool closed = false;
        const std::string reply = read_until_close(fd, 10, &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(reply, "");
        close(fd);
    }
}

TEST(RawHttpCap, ConnectionsPastTheCapAreClosed) {
    MemoryStore store;
    ServerConfig config;
    config.max_connections = 3;
    InProcessServer server{store, config};
    std::vector<int> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(connect_to(server.port()));
        send_all(open.back(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(status_of(read_response(open.back(), 5)), 200);
    }
    const int extra = connect_to(server.port());
    send_all(extra, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    EXPECT_EQ(read_until_close(extra, 5, &closed), "");
    EXPECT_TRUE(closed);
    close(extra);
    close(open.back());
    open.pop_back();
    // A place is free again once the server has seen the close.
    bool served = false;
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        served = status_of(exchange(server.port(),
                                    "GET /healthz HTTP/1.1\r\nHost: x\r\n"
                                    "Connection: close\r\n\r\n")) == 200;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
    for (const int fd : open) close(fd);
}

TEST_F(RawHttpTest, GarbageGetsNoReplyButTheServerGoesOn) {
    bool closed = false;
    const int fd = connect_to(server.port());
    send_all(fd, "\x01\x02 nonsense\r\n\r\n");
    read_until_close(fd, 5, &closed);
    EXPECT_TRUE(closed);
    close(fd);
    EXPECT_EQ(status_of(exchange(server.port(),
                                 "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
              200);
}

TEST(RawHttpLimit, UploadsPastTheClientsBurstAre429) {
    MemoryStore store;
    // Slow enough to refill that the test's own pace cannot matter.
    InProcessServer server{store, {}, false, UploadLimit{0.01, 3}};
    const auto store_status = [&server](int night) {
        return status_of(exchange(server.port(), "GET /vantorelstore/d-" + std::to_string(night) +
                                                     "-1-1-1 HTTP/1.1\r\nHost: x\r\n"
                                                     "Connection: close\r\n\r\n"));
    };
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(store_status(i), 200) << i;
    // Each connection has a new port: the bucket is the address's.
    EXPECT_EQ(store_status(4), 429);
    EXPECT_EQ(store.progress("d")->night, 3);
}

}  // namespace
}  // namespace server
