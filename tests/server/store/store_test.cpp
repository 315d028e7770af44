// The store's rules on both databases: every test runs on a fresh SQLite file and on a fresh
// database of the PostgreSQL cluster that ctest starts (VANTOREL_TEST_POSTGRESQL names it).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <barrier>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fresh_database.h"
#include "store.h"

namespace server {
// GoogleTest finds these printers by argument-dependent lookup, so they must stand in the
// namespace of the types they print. Without them a failed comparison would show raw bytes instead
// of names and values.
void PrintTo(const RankEntry& e, std::ostream* os) {
    *os << "{\"" << e.name << "\", " << e.value << "}";
}
void PrintTo(const ProgressRecord& r, std::ostream* os) {
    *os << "{" << r.night << ", " << r.lq << ", " << r.level << ", " << r.exp_level << "}";
}
}  // namespace server

namespace {

using server::ProgressRecord;
using server::RankEntry;
using server::Store;
using Ranking = std::vector<RankEntry>;
// The two ends of the 64-bit range. A store that passed values through a 32-bit integer or a
// double would not give them back: kMax is 2^63 - 1, which a double rounds to 2^63.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

using Kind = server::test::StoreKind;
using server::test::admin_exec;
using server::test::FreshDatabase;
using server::test::kind_name;
using server::test::open_ok;

// All three parameterized suites take their databases from here, so each of their tests runs once
// per kind.
const auto kBothKinds = ::testing::Values(Kind::kSqlite, Kind::kPostgres);
const auto param_name = server::test::kind_param_name;

class StoreTest : public ::testing::TestWithParam<Kind> {
protected:
    // The database has to exist before a store can be opened on its URI, hence this order. Both
    // are made anew for every test, so no test sees another's rows.
    void SetUp() override {
        db_ = std::make_unique<FreshDatabase>(GetParam());
        store_ = open_ok(db_->uri());
    }
    // The reverse of SetUp: the store is gone before the database it was opened on is released.
    void TearDown() override {
        store_.reset();
        db_.reset();
    }
    // Declared before store_, so that the members' own destruction would also end the store first.
    std::unique_ptr<FreshDatabase> db_;
    std::unique_ptr<Store> store_;
};
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, kBothKinds, param_name);

TEST_P(StoreTest, ProgressIsPutReplacedAndGot) {
    EXPECT_EQ(store_->progress("d1"), std::nullopt);
    store_->put_progress("d1", {3, 120, 7, 2});
    EXPECT_EQ(store_->progress("d1"), (ProgressRecord{3, 120, 7, 2}));
    // Night and lq go down while level and exp_level go up. A store that kept the larger of each
    // field, as the leaderboards keep a best, would fail here.
    store_->put_progress("d1", {1, 0, 9, 4});
    EXPECT_EQ(store_->progress("d1"), (ProgressRecord{1, 0, 9, 4})) << "a put replaces";
    EXPECT_EQ(store_->progress("d2"), std::nullopt) << "other devices have none";
    // 1LL << 40 does not fit in 32 bits, and -1 shows that the sign survives.
    store_->put_progress("d2", {kMax, kMin, 1LL << 40, -1});
    EXPECT_EQ(store_->progress("d2"), (ProgressRecord{kMax, kMin, 1LL << 40, -1}));
    EXPECT_EQ(store_->progress("d1"), (ProgressRecord{1, 0, 9, 4}));
}

TEST_P(StoreTest, StartsCountOncePerDeviceAndDay) {
    // On the 24th d1 and d3 start twice and d2 once, which makes three devices. On the 25th d1
    // counts again, because the day is part of what makes a start distinct.
    const std::pair<const char*, const char*> starts[] = {
        {"d1", "2026-12-24"}, {"d1", "2026-12-24"}, {"d2", "2026-12-24"},
        {"d1", "2026-12-25"}, {"d3", "2026-12-24"}, {"d3", "2026-12-24"},
    };
    for (auto [device, day] : starts) store_->track_start(device, day);
    EXPECT_EQ(store_->daily_active("2026-12-24"), 3);
    EXPECT_EQ(store_->daily_active("2026-12-25"), 1);
    // A day without starts is an ordinary zero, not an error.
    EXPECT_EQ(store_->daily_active("2026-12-26"), 0);
}

// Names, devices and days that would change a statement if they were pasted into it.
TEST_P(StoreTest, TextIsStoredLiterally) {
    // Besides quotes, the list holds the parameter marks of both databases ($1 and ?), printf
    // conversions, text outside ASCII and the empty name, which is a name like the others.
    const std::vector<std::string> names = {
        "O'Brien",
        "\"quoted\"",
        "x'); DROP TABLE best_boss; --",
        "' OR '1'='1",
        "back\\slash",
        "$1",
        "?",
        "%s%n",
        "剑仙 Li",
        "",
        "a-b:c+d",
    };
    Ranking expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Values fall from 11 for the first name to 1 for the last, so the ranking comes back in
        // the order of the list and expected can be filled in the same loop.
        std::int64_t value = static_cast<std::int64_t>(names.size() - i);
        store_->put_boss("dev'" + std::to_string(i) + "\"", names[i], value);
        expected.push_back({names[i], value});
    }
    EXPECT_EQ(store_->boss_ranking(0, 40), expected);

    const std::string device = "'; DELETE FROM progress; --";
    store_->put_progress(device, {1, 2, 3, 4});
    // The second device is the witness: had the text in the first device's name run as a
    // statement, this row could be gone.
    store_->put_progress("other", {5, 6, 7, 8});
    EXPECT_EQ(store_->progress(device), (ProgressRecord{1, 2, 3, 4}));
    EXPECT_EQ(store_->progress("other"), (ProgressRecord{5, 6, 7, 8}));

    // Pasted into a query, this day would turn the condition into one that is true for every row,
    // and the count would be 2 instead of 1.
    store_->track_start("d1", "2026-12-25' OR '1'='1");
    store_->track_start("d2", "2026-12-25");
    EXPECT_EQ(store_->daily_active("2026-12-25' OR '1'='1"), 1);
    EXPECT_EQ(store_->daily_active("2026-12-25"), 1);
}

TEST_P(StoreTest, AWriteIsCommittedWhenItReturns) {
    // Opened before the writes, so it can't owe what it reads to its own start. A write still
    // sitting in an open transaction of store_ would be invisible to it, and these reads would
    // give the old state.
    auto other = open_ok(db_->uri());  // another server on the same database
    store_->put_progress("d1", {1, 2, 3, 4});
    store_->put_night("d1", "Ann", 9);
    store_->put_boss("d1", "Ann", 99);
    store_->track_start("d1", "2026-12-25");
    EXPECT_EQ(other->progress("d1"), (ProgressRecord{1, 2, 3, 4}));
    EXPECT_EQ(other->night_ranking(0, 20), (Ranking{{"Ann", 9}}));
    EXPECT_EQ(other->boss_ranking(0, 20), (Ranking{{"Ann", 99}}));
    EXPECT_EQ(other->daily_active("2026-12-25"), 1);
}

TEST_P(StoreTest, ReopenedStoreKeepsDataAndOrderOfRecords) {
    store_->put_night("d1", "Ann", 5);
    store_->put_progress("d1", {1, 2, 3, 4});
    // Ending the store drops whatever it held in memory. The order of records must therefore come
    // from the database, or a counter starting again would put the second record level with or
    // ahead of the first.
    store_.reset();
    store_ = open_ok(db_->uri());
    // The second record ties the first: it must still count as the later one.
    store_->put_night("d2", "Bo", 5);
    EXPECT_EQ(store_->night_ranking(0, 20), (Ranking{{"Ann", 5}, {"Bo", 5}}));
    EXPECT_EQ(store_->progress("d1"), (ProgressRecord{1, 2, 3, 4}));
}

// Each thread mixes writes to devices of its own, where nothing may be lost, with writes to one
// shared device, where the best must win whatever the interleaving.
TEST_P(StoreTest, EightWritersLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kEach = 20;
    std::mutex mutex;
    std::vector<std::string> errors;
    // Holds every thread until all eight have arrived, so that their writes overlap instead of
    // running one thread after another.
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    auto device = [](int t, int i) { return "t" + std::to_string(t) + "-" + std::to_string(i); };
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // An exception that leaves a thread's function ends the whole process, so it is
            // collected here and reported by the main thread.
            try {
                for (int i = 0; i < kEach; ++i) {
                    // Unique over all threads: thread 0 has 0 to 19 and thread 7 has 140 to 159.
                    // The checks below rely on this to tell every write apart.
                    std::int64_t n = t * kEach + i;
                    store_->put_progress(device(t, i), {t, i, n, 1});
                    // All threads race on one device's best.
                    store_->put_night("shared", "t" + std::to_string(t), n + 1);
                    store_->put_boss(device(t, i), "n", n);
                    store_->track_start(device(t, i), "2026-12-25");
                    store_->track_start("shared", "2026-12-25");
                }
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                errors.push_back(e.what());
            }
        });
    }
    // After the joins no thread touches errors any more, so it is read without the mutex.
    for (auto& th : threads) th.join();
    ASSERT_EQ(errors, std::vector<std::string>{});

    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            std::int64_t n = t * kEach + i;
            EXPECT_EQ(store_->progress(device(t, i)), (ProgressRecord{t, i, n, 1}));
        }
    }
    constexpr std::int64_t kAll = kThreads * kEach;
    // The largest value put for the shared device is 7 * 20 + 19 + 1 = 160. Only the last thread
    // puts it, so the winning name is certain even though the order of writes is not.
    EXPECT_EQ(store_->night_ranking(0, 20), (Ranking{{"t" + std::to_string(kThreads - 1), kAll}}));
    Ranking boss = store_->boss_ranking(0, 1000);
    // An ASSERT, because the loop below indexes kAll entries and must not run on a shorter
    // ranking.
    ASSERT_EQ(boss.size(), std::size_t{kAll});
    // Values are 159 down to 0 with no gap: a lost or doubled write would shift the rest.
    for (std::int64_t k = 0; k < kAll; ++k) EXPECT_EQ(boss[k].value, kAll - 1 - k);
    // 160 devices of the threads plus the shared one, which all threads reported but which counts
    // once.
    EXPECT_EQ(store_->daily_active("2026-12-25"), kAll + 1);
}

// The two leaderboards follow the same rules; each case runs on each board of each store.
struct Board {
    const char* name;
    // Pointers to members let one test body drive either board. They are called on a Store, so the
    // call still goes to the store that was opened.
    void (Store::*put)(const std::string&, const std::string&, std::int64_t);
    Ranking (Store::*ranking)(int, int);
    // The board that must stay empty while records go to this one.
    Ranking (Store::*other_ranking)(int, int);
};
// Keeps the test output to the board's name; the default would be the bytes of the struct,
// pointers included.
void PrintTo(const Board& b, std::ostream* os) {
    *os << b.name;
}
const Board kNight{"night", &Store::put_night, &Store::night_ranking, &Store::boss_ranking};
const Board kBoss{"boss", &Store::put_boss, &Store::boss_ranking, &Store::night_ranking};

// Holds no store, unlike StoreTest: the tests open their own, since one of them needs a new
// database for every case in its table.
class BoardTest : public ::testing::TestWithParam<std::tuple<Kind, Board>> {
protected:
    Kind kind() const { return std::get<0>(GetParam()); }
    const Board& board() const { return std::get<1>(GetParam()); }
    void put(Store& s, const std::string& device, const std::string& name, std::int64_t v) {
        (s.*board().put)(device, name, v);
    }
    Ranking ranking(Store& s, int offset, int limit) { return (s.*board().ranking)(offset, limit); }
};
// GoogleTest wants unique names made of letters, digits and underscores, so kind and board are
// joined by an underscore. They also make it plain in a failure which of the combinations broke.
std::string board_param_name(const ::testing::TestParamInfo<std::tuple<Kind, Board>>& p) {
    return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
}
// Two kinds times two boards: each test of the suite runs four times.
INSTANTIATE_TEST_SUITE_P(Stores, BoardTest,
                         ::testing::Combine(kBothKinds, ::testing::Values(kNight, kBoss)),
                         board_param_name);

struct Record {
    const char* device;
    const char* name;
    std::int64_t value;
};
// The records are put in the order written, and that order is part of the case, since ties are
// settled by it.
struct BestCase {
    const char* what;
    std::vector<Record> records;
    Ranking ranking;
};
// The case about the timing of a tie, traced: d1 has 4, d2 sets 5, then d1 reaches 5. The record
// that made d1's best is the third, after d2's, so Bo leads although d1 appeared first. In the
// 64-bit case, 4294967297 cut to 32 bits would be 1 and fall below 2147483647, so narrowing shows
// up as a wrong order.
const BestCase kBestCases[] = {
    {"the first record counts", {{"d1", "Ann", 5}}, {{"Ann", 5}}},
    {"a better record replaces, with its name", {{"d1", "Ann", 5}, {"d1", "Bo", 7}}, {{"Bo", 7}}},
    {"a worse record keeps the best and its name",
     {{"d1", "Ann", 7}, {"d1", "Bo", 5}},
     {{"Ann", 7}}},
    {"an equal record keeps the earlier name", {{"d1", "Ann", 7}, {"d1", "Bo", 7}}, {{"Ann", 7}}},
    {"one entry per device, best first",
     {{"d1", "Ann", 3}, {"d2", "Bo", 9}, {"d1", "Ann", 6}, {"d3", "Cy", 1}},
     {{"Bo", 9}, {"Ann", 6}, {"Cy", 1}}},
    {"ties go to the earlier record",
     {{"d2", "Bo", 5}, {"d1", "Ann", 5}, {"d3", "Cy", 5}},
     {{"Bo", 5}, {"Ann", 5}, {"Cy", 5}}},
    {"a tie is timed by the record that set the best, not by the device's first",
     {{"d1", "Ann", 4}, {"d2", "Bo", 5}, {"d1", "Ann", 5}},
     {{"Bo", 5}, {"Ann", 5}}},
    {"an equal record does not move its device behind the ties",
     {{"d1", "Ann", 5}, {"d2", "Bo", 5}, {"d1", "Ann", 5}},
     {{"Ann", 5}, {"Bo", 5}}},
    {"64-bit values keep their order and every digit",
     {{"d1", "A", 2147483647},
      {"d2", "B", 2147483648},
      {"d3", "C", kMax},
      {"d4", "D", 4294967297},
      {"d5", "E", -1},
      {"d6", "F", kMin}},
     {{"C", kMax},
      {"D", 4294967297},
      {"B", 2147483648},
      {"A", 2147483647},
      {"E", -1},
      {"F", kMin}}},
    {"below zero is better than nothing, and zero better than that",
     {{"d1", "A", -5}, {"d2", "B", kMin}, {"d1", "C", 0}},
     {{"C", 0}, {"B", kMin}}},
};

TEST_P(BoardTest, KeepsEachDevicesBest) {
    for (const BestCase& c : kBestCases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the devices d1, d2 and so on, so a shared database would carry the bests
        // of one case into the next.
        FreshDatabase db(kind());
        auto store = open_ok(db.uri());
        for (const Record& r : c.records) put(*store, r.device, r.name, r.value);
        EXPECT_EQ(ranking(*store, 0, 40), c.ranking);
        // std::unique_ptr has no ->* operator, hence the raw pointer.
        EXPECT_EQ((store.get()->*board().other_ranking)(0, 40), Ranking{})
            << "the other board got the records";
    }
}

TEST_P(BoardTest, PagesOfTheRanking) {
    FreshDatabase db(kind());
    auto store = open_ok(db.uri());
    constexpr int kDevices = 45;
    for (int i = 0; i < kDevices; ++i) {
        // 7 and 45 share no factor, so i * 7 % 45 takes each of 0 to 44 once. The first values are
        // 1, 8 and 15, and i = 7 gives 49 % 45 + 1 = 5, so later records are often worse than
        // earlier ones.
        int value = (i * 7) % kDevices + 1;  // 1..45, not in order
        put(*store, "d" + std::to_string(value), "n" + std::to_string(value), value);
    }
    auto values = [](int from, int to) {  // from down to `to`
        Ranking r;
        for (int v = from; v >= to; --v) r.push_back({"n" + std::to_string(v), v});
        return r;
    };
    struct Page {
        int offset, limit;
        Ranking expected;
    };
    // With 45 entries the third page is short, holding 5, and offset 45 is just past the end. A
    // negative limit must give nothing and a negative offset must count as 0 on both databases,
    // though by themselves they differ: SQLite reads a negative LIMIT as no limit, while
    // PostgreSQL refuses negative values.
    const Page pages[] = {
        {0, 20, values(45, 26)},
        {20, 20, values(25, 6)},
        {40, 20, values(5, 1)},
        {45, 20, {}},
        {0, 0, {}},
        {10, -1, {}},
        {-3, 2, values(45, 44)},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE("offset " + std::to_string(p.offset) + ", limit " + std::to_string(p.limit));
        EXPECT_EQ(ranking(*store, p.offset, p.limit), p.expected);
    }
}

// Opening: the errors say why, and servers starting at once on a new database all work.
class OpenTest : public ::testing::TestWithParam<Kind> {};
INSTANTIATE_TEST_SUITE_P(Stores, OpenTest, kBothKinds, param_name);

TEST_P(OpenTest, ServersStartingTogetherAllGetTheSchema) {
    constexpr int kServers = 4;
    // Whether the servers really collide while creating the schema is a matter of timing, so it is
    // tried eight times, each on a new database.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FreshDatabase db(GetParam());
        // Both vectors have their full size before the threads start. Each thread writes only its
        // own element, so no lock is needed.
        std::vector<std::unique_ptr<Store>> stores(kServers);
        std::vector<std::string> errors(kServers);
        std::barrier start(kServers);
        std::vector<std::thread> threads;
        for (int i = 0; i < kServers; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                stores[i] = server::open_store(db.uri(), errors[i]);
            });
        }
        for (auto& th : threads) th.join();
        for (int i = 0; i < kServers; ++i) {
            ASSERT_TRUE(stores[i]) << errors[i];
            // Writing through every store and reading through the first shows that all of them
            // work on one schema, not merely that they opened.
            stores[i]->put_night("d" + std::to_string(i), "n", i);
        }
        EXPECT_EQ(stores[0]->night_ranking(0, 20).size(), std::size_t{kServers});
    }
}

TEST_P(OpenTest, ADatabaseThatCannotBeOpenedSaysWhy) {
    const std::string kSecret = "s3cret";
    FreshDatabase db(GetParam());
    struct Case {
        std::string db;
        std::string why;  // a part of the error
    };
    std::vector<Case> cases;
    if (GetParam() == Kind::kSqlite) {
        std::filesystem::path garbage = db.dir() / "garbage.db";
        // SQLite knows its files by a header at the start, which these bytes lack. The temporary
        // stream closes at the end of the statement, so the content is on disk before the store
        // opens it.
        std::ofstream(garbage) << std::string(4096, 'x');
        // In order: an empty path, a directory that does not exist, a file of another format, a
        // directory in place of a file, and a database in memory, which can't have a write-ahead
        // log.
        cases = {
            {"sqlite:", "no path"},
            {"sqlite:" + (db.dir() / "missing" / "store.db").string(), "unable to open"},
            {"sqlite:" + garbage.string(), "file is not a database"},
            {"sqlite:" + db.dir().string(), "unable to open"},
            {"sqlite::memory:", "cannot use WAL"},
        };
    } else {
        std::string no_db = db.uri();
        // Turns the URI into one for a database nobody created, on the same running cluster. This
        // relies on the URI containing "store_": otherwise find gives npos and replace throws.
        no_db.replace(no_db.find("store_"), 6, "absent_");
        cases = {
            {"postgresql:///postgres?host=/nonexistent-socket-dir", "No such file or directory"},
            {no_db, "does not exist"},
            {"postgresql://[bad", "IPv6 host address"},
            // libpq repeats a URI it cannot read; the password must not come with it.
            {"postgresql://vantorel:pw-" + kSecret + "@[bad", "IPv6 host address"},
            {"postgresql://[bad?user=vantorel&password=" + kSecret, "IPv6 host address"},
            {"postgres://vantorel:" + kSecret + "@/postgres?host=/nonexistent-socket-dir",
             "No such file or directory"},
        };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        std::string error;
        EXPECT_EQ(server::open_store(c.db, error), nullptr);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // Checked for every case, though only the last three URIs carry the secret: in the user
        // part, in a query parameter, and in a readable URI whose connection fails.
        EXPECT_EQ(error.find(kSecret), std::string::npos) << error;
    }
}

TEST(OpenStore, AnUnknownKindSaysWhatIsExpected) {
    // "sqlite3:x.db" is close to the right prefix, and a bare path is not taken for a SQLite file.
    // The empty string must get the same answer as an unknown scheme.
    for (const std::string db : {"mysql://h/db", "sqlite3:x.db", "", "/var/db/store.db"}) {
        SCOPED_TRACE(db);
        std::string error;
        EXPECT_EQ(server::open_store(db, error), nullptr);
        EXPECT_NE(error.find("expected sqlite:PATH or postgresql://"), std::string::npos) << error;
    }
}

// A database restarted or a connection cut by its administrator: the call that finds its
// connection dead fails (the server answers 503), and the calls after it work again.
TEST(PostgresqlStore, CutConnectionsAreReplaced) {
    FreshDatabase db(Kind::kPostgres);
    auto store = open_ok(db.uri());
    store->put_progress("d1", {1, 2, 3, 4});
    // The filter on datname cuts only this test's connections, leaving other databases of the
    // cluster alone.
    admin_exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
               db.postgres_name() + "'");
    // The failure must reach the caller once; the same call then succeeds, and still finds the row
    // that was committed before the cut.
    EXPECT_THROW(store->progress("d1"), server::StoreError);
    EXPECT_EQ(store->progress("d1"), (ProgressRecord{1, 2, 3, 4}));
    store->put_night("d1", "Ann", 7);
    EXPECT_EQ(store->night_ranking(0, 20), (Ranking{{"Ann", 7}}));
}

// The server answers StoreError with 503 and goes on; any other exception would end it.
TEST(SqliteStore, ABrokenDatabaseThrowsStoreError) {
    FreshDatabase db(Kind::kSqlite);
    auto store = open_ok(db.uri());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.sqlite_path().c_str(), &raw), SQLITE_OK);
    // Damages the file through a second connection while the store is open. Both boards depend on
    // this counter's row to number their records, so both puts must fail instead of storing a
    // record without a place in the order.
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM record_counter", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(store->put_night("d1", "Ann", 7), server::StoreError);
    EXPECT_THROW(store->put_boss("d1", "Ann", 7), server::StoreError);
}

// Writes from several threads are committed together; one refused among them (by a trigger,
// after its record number was taken) must undo its own statements and nothing of the others'.
TEST(SqliteStore, ARefusedWriteUndoesOnlyItselfAmongConcurrentOnes) {
    FreshDatabase db(Kind::kSqlite);
    auto store = open_ok(db.uri());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.sqlite_path().c_str(), &raw), SQLITE_OK);
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction
    // open. Statements run earlier for the same write would stay unless the store took them back
    // itself.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON best_boss WHEN NEW.name = "
                           "'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    constexpr int kThreads = 8;
    constexpr int kEach = 30;
    // True for i = 0, 3, ..., 27: 10 of each thread's 30 writes, spread among accepted ones so
    // that the two kinds meet.
    auto refused = [](int i) { return i % 3 == 0; };
    std::atomic<int> wrong{0};
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                const std::string device = "t" + std::to_string(t) + "_" + std::to_string(i);
                try {
                    store->put_boss(device, refused(i) ? "refused" : "ok", t * kEach + i);
                    // Counts a refused write that reported success; the handler below counts the
                    // opposite, an accepted write that was told it failed.
                    if (refused(i)) ++wrong;
                } catch (const server::StoreError&) {
                    if (!refused(i)) ++wrong;
                }
                // Also runs after a refusal, so every thread keeps sending good writes that may be
                // committed together with another thread's bad one.
                store->put_progress(device, {t, i, 0, 0});
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0) << "writes that failed or passed when they should not have";

    // (30 + 2) / 3 is 30 / 3 rounded up, the number of multiples of 3 below 30. That leaves 20 per
    // thread and 160 in all.
    constexpr int kKept = kThreads * (kEach - (kEach + 2) / 3);
    Ranking boss = store->boss_ranking(0, 1000);
    EXPECT_EQ(boss.size(), std::size_t{kKept});
    for (const RankEntry& e : boss) EXPECT_EQ(e.name, "ok");
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            // All 240 progress records must be there, including those of devices whose boss record
            // was refused.
            EXPECT_EQ(store->progress("t" + std::to_string(t) + "_" + std::to_string(i)),
                      (ProgressRecord{t, i, 0, 0}));
        }
    }
    // A refused record's number was given back with the rest of its work.
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT n FROM record_counter", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // One number per kept record: had refused writes used theirs up, the counter would stand above
    // 160.
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), kKept);
    // The statement must be finalized first, because sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST(SqliteStore, TheFileIsInWalMode) {
    FreshDatabase db(Kind::kSqlite);
    auto store = open_ok(db.uri());
    sqlite3* raw = nullptr;
    // Read-only, so the check itself can't change the mode. WAL mode is recorded in the file,
    // which is why a connection other than the store's can see it.
    ASSERT_EQ(sqlite3_open_v2(db.sqlite_path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement, so it is compared before the statement is finalized.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

}  // namespace
