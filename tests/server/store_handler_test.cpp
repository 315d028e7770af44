/*
 * Checks the server's layers without a database or a socket: the in-memory store, the request
 * handler on top of it, and the parsing of command-line options. The handler tests pass a request
 * target to handle() and look at the reply's status and body, then often ask the store directly
 * what was kept. A store whose methods throw takes the place of the in-memory one to show how
 * failures are answered. The handler works on a store created before it, and the server's day can
 * be supplied by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "protocol/protocol.h"
#include "server/handler.h"
#include "server/memory_store.h"
#include "server/options.h"

namespace server {
namespace {

TEST(MemoryStore, KeepsEachDevicesBestAndBreaksTiesByTheEarlierRecord) {
    MemoryStore store;
    store.put_night("a", "first", 7);
    store.put_night("b", "second", 9);
    store.put_night("c", "third", 7);
    store.put_night("a", "renamed", 6);  // worse: neither value nor name changes
    store.put_night("b", "second", 9);   // equal: the earlier record keeps its place
    store.put_night("d", "late", 9);
    // The 9s come first, b before d because b's record is older, and repeating 9 did not renew it.
    // The 7s follow in the same way, a before c.
    EXPECT_EQ(store.night_ranking(0, 10),
              (std::vector<RankEntry>{{"second", 9}, {"late", 9}, {"first", 7}, {"third", 7}}));
    EXPECT_EQ(store.night_ranking(1, 2), (std::vector<RankEntry>{{"late", 9}, {"first", 7}}));
    // Offset 4 is just past the four devices, which gives an empty page and no error.
    EXPECT_TRUE(store.night_ranking(4, 10).empty());

    store.put_night("c", "third again", 10);  // better: new value, its own name
    EXPECT_EQ(store.night_ranking(0, 1), (std::vector<RankEntry>{{"third again", 10}}));
    EXPECT_TRUE(store.boss_ranking(0, 10).empty());  // the boards are separate
}

TEST(MemoryStore, ProgressIsReplacedAndStartsCountOncePerDay) {
    MemoryStore store;
    EXPECT_FALSE(store.progress("a").has_value());
    store.put_progress("a", {6, 120, 9, 3});
    store.put_progress("a", {2, 1, 1, 0});  // a hand-over may lower progress
    EXPECT_EQ(store.progress("a"), (ProgressRecord{2, 1, 1, 0}));

    store.track_start("a", "2026-01-01");
    store.track_start("a", "2026-01-01");
    store.track_start("b", "2026-01-01");
    store.track_start("a", "2026-01-02");
    EXPECT_EQ(store.daily_active("2026-01-01"), 2);
    EXPECT_EQ(store.daily_active("2026-01-02"), 1);
    EXPECT_EQ(store.daily_active("2025-12-31"), 0);
}

TEST(MemoryStore, TakesWritesFromSeveralThreads) {
    MemoryStore store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, since the loop changes it while the threads are running.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string device = "d" + std::to_string(t) + "_" + std::to_string(i);
                // Every device name is distinct, so each put must add an entry. The ranking is
                // read in the same loop so that reads overlap with the writes.
                store.put_boss(device, "n", i);
                store.track_start(device, "2026-01-01");
                (void)store.boss_ranking(0, 20);
            }
        });
    }
    for (auto& th : threads) th.join();
    // 4 threads times 200 devices; the limit is far above that, so it can't hide surplus entries.
    EXPECT_EQ(store.boss_ranking(0, 10000).size(), 800u);
    EXPECT_EQ(store.daily_active("2026-01-01"), 800);
}

// Every method fails, as a store whose database went away does.
class BrokenStore final : public Store {
public:
    void put_progress(const std::string&, const ProgressRecord&) override { fail(); }
    std::optional<ProgressRecord> progress(const std::string&) override { fail(); }
    void put_night(const std::string&, const std::string&, std::int64_t) override { fail(); }
    void put_boss(const std::string&, const std::string&, std::int64_t) override { fail(); }
    std::vector<RankEntry> night_ranking(int, int) override { fail(); }
    std::vector<RankEntry> boss_ranking(int, int) override { fail(); }
    void track_start(const std::string&, const std::string&) override { fail(); }
    std::int64_t daily_active(const std::string&) override { fail(); }

private:
    // [[noreturn]] lets the overrides that return a value end in this call without a return
    // statement. The message names a host on purpose, so that the handler test can look for it in
    // replies.
    [[noreturn]] static void fail() { throw StoreError("connection to db at secret-host lost"); }
};

TEST(Handler, AStoreFailureIs503WithoutItsMessage) {
    BrokenStore store;
    Handler handler(store, false);
    // These targets reach the store by different routes, reads as well as writes, so the handler
    // must turn StoreError into 503 on each of them.
    for (const char* target :
         {"/vantorelstore/a-1-2-3-4", "/vantorelinherit/a", "/vantorelnight/a-n-7",
          "/vantorelbossreducehp/a-n-7", "/vantorelnightranking/", "/vantorelbossranking/",
          "/logstores/dau/track?APIVersion=0.6.0&account_id=a&event=start"}) {
        SCOPED_TRACE(target);
        const Reply r = handler.handle(target);
        EXPECT_EQ(r.status, 503);
        EXPECT_EQ(r.body.find("secret"), std::string::npos);
    }
    // Requests that do not touch the store still answer.
    EXPECT_EQ(handler.handle("/vantorelupgrade/").status, 200);
    // A malformed target is refused before the store is asked; otherwise this store would have
    // made it a 503.
    EXPECT_EQ(handler.handle("/vantorelinherit/a-b").status, 400);
}

TEST(Handler, RankingRepliesHoldRanks1To20ThenRanks21To40) {
    MemoryStore store;
    Handler handler(store, false);
    // Tops the board up to the given number of devices, starting from how many it already has, so
    // calls must come with growing numbers. Device i gets the value 1000 - i and so holds rank i +
    // 1.
    const auto blocks_after = [&](int devices) {
        for (int i = static_cast<int>(store.boss_ranking(0, 1000).size()); i < devices; ++i) {
            const std::string id = "d" + std::to_string(i);
            EXPECT_EQ(
                handler
                    .handle(protocol::build_path(protocol::kBossPath, {id, "n" + std::to_string(i),
                                                                       std::to_string(1000 - i)}))
                    .status,
                200);
        }
        return protocol::parse_ranking(handler.handle("/vantorelbossranking/").body);
    };
    EXPECT_EQ(handler.handle("/vantorelbossranking/").body, "");
    auto blocks = blocks_after(20);
    ASSERT_EQ(blocks.size(), 1u);  // no second block while ranks 21 on are empty
    EXPECT_EQ(blocks[0].size(), 20u);
    blocks = blocks_after(21);
    ASSERT_EQ(blocks.size(), 2u);
    // The 21st device is number 20, with 1000 - 20 = 980.
    EXPECT_EQ(blocks[1], (std::vector<protocol::RankingLine>{{"n20", "980"}}));
    blocks = blocks_after(45);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].front(), (protocol::RankingLine{"n0", "1000"}));
    EXPECT_EQ(blocks[1].size(), 20u);
    // Of 45 devices the last one sent is rank 40, number 39 with 961; ranks 41 to 45 are left out.
    EXPECT_EQ(blocks[1].back(), (protocol::RankingLine{"n39", "961"}));
}

TEST(Handler, StartEventsCountOnTheServersDay) {
    MemoryStore store;
    std::string day = "2026-03-01";
    // The day is captured by reference, so assigning to it below moves the handler to the next
    // day. The request itself carries no date.
    Handler handler(store, true, [&day] { return day; });
    const std::string ping =
        "/logstores/dau/"
        "track?APIVersion=0.6.0&account_id=dev_1&package_name=com.v&app_name=%E4%BF%AE&event=";
    EXPECT_EQ(handler.handle(ping + "start").status, 200);
    EXPECT_EQ(handler.handle(ping + "start").status, 200);
    EXPECT_EQ(handler.handle(ping + "click").status, 200);  // not a start: nothing stored
    day = "2026-03-02";
    EXPECT_EQ(handler.handle(ping + "start").status, 200);
    EXPECT_EQ(store.daily_active("2026-03-01"), 1);
    EXPECT_EQ(store.daily_active("2026-03-02"), 1);
    // Without account_id there is no device to count, so the request is refused.
    EXPECT_EQ(handler.handle("/logstores/dau/track?APIVersion=0.6.0&event=start").status, 400);
    EXPECT_EQ(handler.handle("/vantorelupgrade/").body, "1");
    // Ten characters, the length of the YYYY-MM-DD form used for days throughout these tests.
    EXPECT_EQ(Handler::local_date().size(), 10u);
}

TEST(Options, TakesEachOptionAndRejectsBadOnesByName) {
    std::string error;
    // Mixes the two spellings, a value as the next argument and a value after an equals sign. The
    // bracketed IPv6 address must lose its brackets, and its own colons must not be taken for the
    // one before the port.
    auto o = parse_options({"--db", "memory:", "--listen", "[::1]:0", "--threads=3", "--store-threads", "64", "--upgrade",
                            "1", "--read-timeout", "0.5", "--max-connections", "9", "--upload-rate",
                            "0", "--upload-burst=7"},
                           error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->server.address, "::1");
    EXPECT_EQ(o->server.port, 0);
    EXPECT_EQ(o->server.threads, 3);
    EXPECT_EQ(o->server.store_threads, 64);
    EXPECT_TRUE(o->upgrade);
    EXPECT_DOUBLE_EQ(o->server.read_timeout_seconds, 0.5);
    EXPECT_EQ(o->server.max_connections, 9);
    EXPECT_EQ(o->upload.rate, 0);
    EXPECT_EQ(o->upload.burst, 7);
    // With no arguments at all the defaults make a complete configuration.
    o = parse_options({}, error);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->db, "sqlite:vantorel-server.db");
    EXPECT_EQ(o->server.address, "127.0.0.1");
    EXPECT_EQ(o->server.port, 8700);

    struct Case {
        std::vector<std::string> args;
        std::string names;
    };
    // Apart from the two cases about --db itself, each gives a valid --db, so the only thing left
    // to complain about is the option named. Note the bounds: an upload rate of 0 is accepted
    // above, while a burst of 0 is refused here.
    const std::vector<Case> bad = {
        {{"--db", ""}, "--db"},
        {{"--db", "mysql://x"}, "--db"},
        {{"--db", "memory:", "--listen", "127.0.0.1"}, "--listen"},
        {{"--db", "memory:", "--listen", "127.0.0.1:70000"}, "--listen"},
        {{"--db", "memory:", "--threads", "0"}, "--threads"},
        {{"--db", "memory:", "--threads", "2x"}, "--threads"},
        {{"--db", "memory:", "--store-threads", "0"}, "--store-threads"},
        {{"--db", "memory:", "--upgrade", "yes"}, "--upgrade"},
        {{"--db", "memory:", "--read-timeout", "-1"}, "--read-timeout"},
        {{"--db", "memory:", "--threads"}, "--threads"},
        {{"--db", "memory:", "--upload-rate", "-1"}, "--upload-rate"},
        {{"--db", "memory:", "--upload-burst", "0"}, "--upload-burst"},
        {{"--db", "memory:", "--verbose", "1"}, "--verbose"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.names);
        // Cleared so that a message left by the previous case can't satisfy this one.
        error.clear();
        EXPECT_FALSE(parse_options(c.args, error).has_value());
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace server
