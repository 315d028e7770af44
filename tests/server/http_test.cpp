/*
 * Runs real HTTP exchanges over loopback against InProcessServer. The parameterised tests send
 * requests through the game's curl client and repeat on the memory, SQLite and PostgreSQL stores;
 * the raw tests write bytes to plain sockets to reach timeouts, size limits, the connection cap
 * and the shutdown. Stores are declared before the servers that use them, so that a server is
 * stopped before its store goes away.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/headless/recording_log.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/sdl/desktop/curl_http.h"
#include "fresh_database.h"
#include "protocol/protocol.h"
#include "server/handler.h"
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

// The game's own client against a real server, on each kind of store.
class GameClientTest : public ::testing::TestWithParam<StoreKind> {
protected:
    static std::unique_ptr<Store> make_store(const FreshDatabase& db, StoreKind kind) {
        if (kind == StoreKind::kMemory) return std::make_unique<MemoryStore>();
        return open_ok(db.uri());
    }
    // Turns the client's asynchronous call into a blocking one: this thread drains the queue every
    // 2 ms until the callback has set `done` or 20 seconds are over. A timeout fails the test and
    // returns an empty result.
    engine::HttpResult get_from(const InProcessServer& at, const std::string& path) {
        bool done = false;
        engine::HttpResult result;
        engine::HttpCall call = http.get(at.url(path), [&](const engine::HttpResult& r) {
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
    engine::HttpResult get(const std::string& path) { return get_from(server, path); }
    // For requests that must succeed: a status other than 200 fails the test, so callers that
    // ignore the returned text still check their upload.
    std::string body(const std::string& path) {
        const auto r = get(path);
        EXPECT_EQ(r.status, 200) << path << ": " << r.body;
        return r.body;
    }
    // 0.6.0 is a version the server takes; 0.5.0 or none at all is answered 400, as the bad-input
    // test shows.
    std::string start_event(const std::string& device, const std::string& event = "start") {
        return std::string(protocol::kTrackPath) + "?APIVersion=0.6.0&account_id=" + device +
               "&package_name=p&app_name=a&event=" + event;
    }

    // The order of these members matters on the way out as well: the client goes first, then the
    // server, then the store and last the database.
    FreshDatabase db{GetParam()};
    std::unique_ptr<Store> store = make_store(db, GetParam());
    // Uploads unlimited: these tests send more than a client's burst.
    InProcessServer server{*store, {}, false, UploadLimit{0, 1}};
    engine::MainThreadQueue queue;
    engine::RecordingLog log;
    engine::CurlHttp http{queue, log, engine::HttpTimeouts{10.0, 20.0}};
};
INSTANTIATE_TEST_SUITE_P(Stores, GameClientTest,
                         ::testing::Values(StoreKind::kMemory, StoreKind::kSqlite,
                                           StoreKind::kPostgres),
                         kind_param_name);

TEST_P(GameClientTest, ProgressGoesUpAndComesBack) {
    const std::string longest(protocol::kMaxDeviceIdChars, 'z');
    struct Case {
        std::string device, night, lq, level, exp_level, handed_over;
    };
    // Run in order on one store, so the second dev_1 case overwrites the first. 2147483647 is the
    // largest signed 32-bit value, and leading zeros vanish ("007" returns as 7) because numbers
    // are kept, not texts.
    const std::vector<Case> cases = {
        {"dev_1", "6", "120", "9", "3", "6-120-9-3"},
        {"dev_1", "0", "0", "1", "0", "0-0-1-0"},  // a hand-over may lower progress
        {"Az09_", "2147483647", "2147483647", "2147483647", "2147483647",
         "2147483647-2147483647-2147483647-2147483647"},
        {longest, "0", "0", "0", "0", "0-0-0-0"},
        {"dev_3", "007", "0010", "1", "2", "7-10-1-2"},
    };
    // A device that never stored gets "0", which differs from the "0-0-0-0" of one that stored
    // zeros.
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + " " + c.handed_over);
        EXPECT_EQ(body(protocol::build_path(protocol::kStorePath,
                                            {c.device, c.night, c.lq, c.level, c.exp_level})),
                  "ok");
        EXPECT_EQ(body(protocol::build_path(protocol::kInheritPath, {c.device})), c.handed_over);
    }
    EXPECT_EQ(body("/vantorelinherit/dev_2"), "0");
    EXPECT_EQ(body("/vantorelinherit/DEV_1"), "0");  // ids are case-sensitive
    EXPECT_EQ(body("/healthz"), "ok");
}

TEST_P(GameClientTest, TheUpgradeReplyIsTheServersSetting) {
    EXPECT_EQ(body("/vantorelupgrade/"), "0");
    // Shares the store with the fixture's server, so a different reply can only come from the
    // constructor's flag.
    const InProcessServer upgrading{*store, {}, true};
    const auto r = get_from(upgrading, "/vantorelupgrade/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "1");
}

TEST_P(GameClientTest, AStartCountsOncePerDeviceAndDay) {
    // The handler is given the same local_date function, so both name the day alike.
    const std::string today = Handler::local_date();
    EXPECT_EQ(body(start_event("dev_1")), "ok");
    EXPECT_EQ(body(start_event("dev_1")), "ok");
    EXPECT_EQ(body(start_event("dev_2")), "ok");
    EXPECT_EQ(body(start_event("dev_3", "stop")), "ok");  // answered, not counted
    EXPECT_EQ(store->daily_active(today), 2);
}

TEST_P(GameClientTest, EachDevicesBestCountsWithTheNameThatSetIt) {
    struct Board {
        std::string_view upload, ranking;
        std::string high;  // the top of the board's range
    };
    // The night value ends at signed 32 bits and the boss value at signed 64; one above either is
    // among the bad inputs below.
    for (const Board& b :
         {Board{protocol::kNightPath, protocol::kNightRankingPath, "2147483647"},
          Board{protocol::kBossPath, protocol::kBossRankingPath, "9223372036854775807"}}) {
        SCOPED_TRACE(b.upload);
        const auto up = [&](const std::string& device, const std::string& name,
                            const std::string& value) {
            EXPECT_EQ(body(protocol::build_path(b.upload, {device, name, value})), "ok");
        };
        // An empty board has no block to index, so it becomes an empty list here.
        const auto ranking = [&] {
            const auto blocks = protocol::parse_ranking(body(std::string(b.ranking)));
            return blocks.empty() ? std::vector<protocol::RankingLine>{} : blocks[0];
        };
        using Lines = std::vector<protocol::RankingLine>;
        EXPECT_EQ(body(std::string(b.ranking)), "");
        up("a", "first", "10");
        up("b", "second", "12");
        up("a", "worse", "5");  // neither value nor name changes
        up("a", "equal", "10");
        // Device a keeps "first" with 10: the later 5 is lower and the later 10 only equal, and an
        // equal value does not take over the name.
        EXPECT_EQ(ranking(), (Lines{{"second", "12"}, {"first", "10"}}));
        up("c", "third", "12");  // a tie goes to the earlier record
        up("a", "better", "13");
        // c's 12 came after b's 12 and so stands below it. a moves to the top because 13 replaces
        // its own 10, which leaves one line per device.
        EXPECT_EQ(ranking(), (Lines{{"better", "13"}, {"second", "12"}, {"third", "12"}}));
        up("c", "top", b.high);
        EXPECT_EQ(ranking().front(), (protocol::RankingLine{"top", b.high}));
    }
}

TEST_P(GameClientTest, RankingsShowRanks1To20ThenRanks21To40) {
    constexpr int kDevices = 45;
    for (int i = 1; i <= kDevices; ++i) {
        // Device i has the i-th best value on both boards.
        const std::string id = "d" + std::to_string(i);
        // Device 1 gets 999 and device 45 gets 955, so each rank has a value of its own and no tie
        // can blur the order.
        const std::string value = std::to_string(1000 - i);
        body(protocol::build_path(protocol::kNightPath, {id, "p" + std::to_string(i), value}));
        body(protocol::build_path(protocol::kBossPath, {id, "p" + std::to_string(i), value}));
    }
    for (const std::string_view path : {protocol::kNightRankingPath, protocol::kBossRankingPath}) {
        SCOPED_TRACE(path);
        const auto blocks = protocol::parse_ranking(body(std::string(path)));
        // 45 devices are five more than two blocks of 20 can show; ranks 41 to 45 are left out.
        ASSERT_EQ(blocks.size(), 2u);
        ASSERT_EQ(blocks[0].size(), 20u);
        ASSERT_EQ(blocks[1].size(), 20u);
        for (int rank = 1; rank <= 40; ++rank) {
            // Rank 20 is index 19 of the first block; rank 21 gives 20 % 20 = 0 in the second,
            // with the value 979.
            const auto& line = blocks[rank <= 20 ? 0 : 1][(rank - 1) % 20];
            EXPECT_EQ(line, (protocol::RankingLine{"p" + std::to_string(rank),
                                                   std::to_string(1000 - rank)}));
        }
    }
}

TEST_P(GameClientTest, NamesArriveAsOneSegmentAndComeBackCleaned) {
    struct Case {
        std::string device, name, shown;
    };
    // Control characters and ':', '+' and '-' are dropped, spaces at the ends are trimmed, and a
    // long name is cut. A name with nothing left becomes the nameless one. A colon left in would
    // be mixed up with the one between name and value in the ranking text.
    const std::vector<Case> cases = {
        {"d1", "a b/c", "a b/c"},
        {"d2", "", std::string(protocol::kNamelessPlayer)},
        {"d3", "剑:仙+一-号", "剑仙一号"},
        {"d4", "50% ?#&", "50% ?#&"},
        {"d5", "a\x01\tb\x7f\r\nc", "abc"},
        {"d6", "  spaced  ", "spaced"},
        {"d7", "-:+", std::string(protocol::kNamelessPlayer)},
        {"d8", std::string(30, 'x'), std::string(protocol::kMaxNameChars, 'x')},
    };
    // Falls by one per case, from 20 to 13, so that the night board lists the cases in their own
    // order.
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

TEST_P(GameClientTest, AnEncodedDashIsPartOfItsParameter) {
    struct Case {
        std::string path;
        int status;
    };
    // Parameters are split at plain dashes before escapes are decoded. In d1-a%2Db-7 that gives
    // three; decoding first would give four, the count that d2-a-b-7 is refused for. A decoded
    // dash is still not allowed in an id or a number.
    const std::vector<Case> cases = {
        // Three parameters: the name "a-b" (cleaned to "ab"), not a fourth one.
        {"/vantorelnight/d1-a%2Db-7", 200},     {"/vantorelbossreducehp/d1-a%2db-7", 200},
        {"/vantorelnight/d2-a-b-7", 400},       {"/vantorelinherit/d%2D1", 400},  // the id "d-1"
        {"/vantorelstore/d1-6-120-9%2D3", 400}, {"/vantorelstore/d1%2D6-120-9-3", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(get(c.path).status, c.status);
    }
    EXPECT_EQ(body("/vantorelnightranking/"), "ab:7");
    EXPECT_EQ(body("/vantorelbossranking/"), "ab:7");
    EXPECT_EQ(body("/vantorelinherit/d1"), "0");
}

TEST_P(GameClientTest, BadInputIs400AndStoresNothing) {
    const std::string too_long(protocol::kMaxDeviceIdChars + 1, 'z');
    // A minus sign cannot get through as part of a number: in dev_1--1-120-9-3 it is one more
    // separator and leaves an empty parameter. Zero is refused for a night upload though progress
    // accepts it, and 2147483648 and 9223372036854775808 are each one past the top of their range.
    for (const std::string& path : std::vector<std::string>{
             // parameter counts
             "/vantorelstore/dev_1-6-120-9",
             "/vantorelstore/dev_1-6-120-9-3-1",
             "/vantorelstore/",
             "/vantorelinherit/",
             "/vantorelinherit/dev_1-2",
             "/vantorelnight/dev_1-7",
             "/vantorelnight/dev_1-n-7-7",
             "/vantorelbossreducehp/dev_1-7",
             "/vantorelupgrade/1",
             "/vantorelnightranking/x",
             "/vantorelbossranking/x",
             // integers
             "/vantorelstore/dev_1-6-120-9-x",
             "/vantorelstore/dev_1-6-120-9-",
             "/vantorelstore/dev_1-6-120-9-%2B3",
             "/vantorelstore/dev_1-6-120-9-%203",
             "/vantorelstore/dev_1-6-120-9-3.0",
             "/vantorelstore/dev_1-6-120-9-2147483648",
             "/vantorelstore/dev_1--1-120-9-3",
             "/vantorelnight/dev_1-n-0",
             "/vantorelnight/dev_1-n-2147483648",
             "/vantorelnight/dev_1-n-99999999999999999999",
             "/vantorelnight/dev_1-n--1",
             "/vantorelbossreducehp/dev_1-n-9223372036854775808",
             "/vantorelbossreducehp/dev_1-n--1",
             "/vantorelbossreducehp/dev_1-n-1e3",
             // device ids
             "/vantorelstore/bad.id-6-120-9-3",
             "/vantorelstore/-6-120-9-3",
             "/vantorelstore/" + too_long + "-6-120-9-3",
             "/vantorelinherit/" + too_long,
             "/vantorelinherit/d%20",
             "/vantorelnight/%E5%89%91-n-7",
             "/vantorelbossreducehp/a~b-n-7",
             // percent escapes
             "/vantorelinherit/dev%zz",
             "/vantorelinherit/dev%4",
             "/vantorelnight/dev_1-n%G1-7",
             "/vantorelbossreducehp/dev_1-n-7%",
             // the start ping
             "/logstores/dau/track?APIVersion=0.5.0&account_id=dev_1&event=start",
             "/logstores/dau/track?account_id=dev_1&event=start",
             "/logstores/dau/track?APIVersion=0.6.0&event=start",
             "/logstores/dau/track?APIVersion=0.6.0&account_id=bad.id&event=start",
             "/logstores/dau/track?APIVersion=0.6.0&account_id=dev%zz&event=start",
         }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path).status, 400);
    }
    // 404 is for paths that match no route, and the slash counts: /vantorelstore/ is a known path
    // with the wrong parameters (400), while /vantorelstore and /healthz/ are unknown.
    for (const char* path : {"/vantorelsomething/", "/vantorelstore", "/vantorelinherit",
                             "/vantorelnightranking", "/healthz/", "/", "/logstores/dau"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path).status, 404);
    }
    // The store is asked directly, because the server would refuse the empty and the dotted id and
    // so could not show a record kept under them.
    for (const char* device : {"dev_1", "", "bad.id"}) {
        EXPECT_FALSE(store->progress(device).has_value()) << device;
    }
    EXPECT_EQ(body("/vantorelinherit/dev_1"), "0");
    EXPECT_EQ(body("/vantorelnightranking/"), "");
    EXPECT_EQ(body("/vantorelbossranking/"), "");
    EXPECT_EQ(store->daily_active(Handler::local_date()), 0);
}

TEST_P(GameClientTest, EachRequestIsOneAccessLogLine) {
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
    // Three requests, one of them refused, make three lines: a 400 is logged like a success.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find("ms\n"), std::string::npos);
}

// What only a plain socket can send.
class RawHttpTest : public ::testing::Test {
protected:
    static ServerConfig config() {
        ServerConfig c;
        // Short, so that the test of slow connections ends soon; it reads for up to 10 seconds,
        // well past this.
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
    // The limits are tested on both sides. "/" plus 2047 letters is a target of 2048, which passes
    // and then finds no route (404); one letter more gives 414. 8000 letters leave room for the
    // other fields under 8 KB, while 8200 are over it by themselves and give 431.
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
    // Without a Connection field HTTP/1.1 keeps the connection open, so the reply is read by its
    // length; waiting for a close would last until the time ran out.
    send_all(fd, "GET /vantorelupgrade/ HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(body_of(read_response(fd, 5)), "0");
    // The GET is still answered in spite of its body. On a connection that went on, the unread
    // "abc" would be taken for the start of the next request.
    send_all(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    bool closed = false;
    const std::string reply = read_until_close(fd, 5, &closed);
    EXPECT_EQ(status_of(reply), 200);
    EXPECT_TRUE(closed);  // the body was never read, so the connection cannot go on
    close(fd);
}

TEST_F(RawHttpTest, SlowAndIdleConnectionsAreClosed) {
    // One connection sends nothing, the other stops inside the head. Both must be closed by the
    // read timeout, with no reply at all.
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
        // The reply proves that the server has taken this connection on, so all three places are
        // filled before the fourth arrives.
        EXPECT_EQ(status_of(read_response(open.back(), 5)), 200);
    }
    // The connect itself can succeed, as the system completes it before the server sees it; the
    // cap shows as a close without a reply.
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
    // Up to 100 tries 20 ms apart, about 2 seconds, because the server learns of the close in its
    // own time and turns clients away until then.
    for (int attempt = 0; attempt < 100 && !served; ++attempt) {
        served = status_of(exchange(server.port(),
                                    "GET /healthz HTTP/1.1\r\nHost: x\r\n"
                                    "Connection: close\r\n\r\n")) == 200;
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
    for (const int fd : open) close(fd);
}

// Clients hanging up in the moment the server stops: a connection that ends while the stop
// is telling every connection to finish must not leave the server's state held (LeakSanitizer
// reports it at exit).
TEST(RawHttpStop, ConnectionsEndingDuringTheStopLeaveNothingBehind) {
    // Whether a close falls into the stop is chance, so the round is repeated 40 times.
    for (int round = 0; round < 40; ++round) {
        MemoryStore store;
        std::vector<int> fds;
        {
            InProcessServer server{store};
            for (int i = 0; i < 8; ++i) {
                fds.push_back(connect_to(server.port()));
                send_all(fds.back(), "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
            }
            // The replies are read first, so that each connection is up in the server before the
            // closes begin.
            for (const int fd : fds) ASSERT_EQ(status_of(read_response(fd, 5)), 200);
            // The server's destructor runs at the end of this scope, straight after the closes, so
            // that the two can overlap.
            for (const int fd : fds) close(fd);
        }
        fds.clear();
    }
}

TEST_F(RawHttpTest, GarbageGetsNoReplyButTheServerGoesOn) {
    bool closed = false;
    const int fd = connect_to(server.port());
    send_all(fd, "\x01\x02 nonsense\r\n\r\n");
    read_until_close(fd, 5, &closed);
    EXPECT_TRUE(closed);
    close(fd);
    // On a new connection: the bad request may cost its own connection but not the server.
    EXPECT_EQ(status_of(exchange(server.port(),
                                 "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")),
              200);
}

// A store whose night records wait until released, as commits waiting on a slow disk do.
class HeldStore final : public ForwardingStore {
public:
    void put_night(const std::string& device, const std::string& name, std::int64_t v) override {
        std::unique_lock lock(m_);
        // Counts arrivals and never goes down, so until release() is called it is the number of
        // writes held.
        ++waiting_;
        // The test waiting for arrivals and the held writes sleep on this one condition, so
        // notify_one could wake the wrong one.
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        // m_ guards only the count and the flag; the write itself goes on without it.
        lock.unlock();
        inner.put_night(device, name, v);
    }
    // The number waiting once `n` are, or when `seconds` pass.
    int wait_for(int n, double seconds) {
        std::unique_lock lock(m_);
        changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [&] { return waiting_ >= n; });
        return waiting_;
    }
    void release() {
        const std::lock_guard lock(m_);
        // Stays set, so a night write after this goes straight through.
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
};

TEST(RawHttpStore, WritesWaitingOnTheStoreHoldNoConnectionThread) {
    HeldStore store;
    ServerConfig config;
    // If the connection thread did the writes itself, the single one here would be stuck in the
    // first upload. The four store threads can hold all three uploads with one to spare.
    config.threads = 1;
    config.store_threads = 4;
    InProcessServer server{store, config, false, UploadLimit{0, 1}};
    std::vector<int> uploads;
    for (int i = 0; i < 3; ++i) {
        uploads.push_back(connect_to(server.port()));
        send_all(uploads.back(), get_request("/vantorelnight/d" + std::to_string(i) + "-n-" +
                                             std::to_string(i + 1)));
    }
    // All three wait together (a commit could take them at once), and the one connection
    // thread still answers.
    const int waiting = store.wait_for(3, 5.0);
    // Not an ASSERT: leaving here would skip release(), and the server would be stopped with
    // writes still held.
    EXPECT_EQ(waiting, 3);
    if (waiting == 3) {
        EXPECT_EQ(status_of(exchange(server.port(), get_request("/healthz"))), 200);
        // Empty, since none of the held writes has reached the inner store.
        EXPECT_EQ(body_of(exchange(server.port(), get_request("/vantorelnightranking/"))), "");
    }
    store.release();
    for (const int fd : uploads) {
        EXPECT_EQ(status_of(read_response(fd, 10)), 200);
        close(fd);
    }
    EXPECT_EQ(store.night_ranking(0, 10).size(), 3u);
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
    // The refused upload carried 4; the record still shows the third.
    EXPECT_EQ(store.progress("d")->night, 3);
}

}  // namespace
}  // namespace server
