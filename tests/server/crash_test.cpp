// kill -9 in the middle of uploads, again and again, on one SQLite file: every upload answered
// 200 must be there afterwards and the file must stay sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/harness.h"

namespace server {
namespace {

using namespace server::test;

constexpr int kRounds = 80;
constexpr int kClients = 4;
constexpr int kDevicesPerClient = 2;

// The last one is the number of kinds, used as array size and as the modulus of the random choice.
enum Kind { kProgress, kNight, kBoss, kKinds };

// Each device's values of each kind only rise, so what is stored is checkable: at least the last
// acknowledged value, at most the last one sent. The fields derived from it show a record
// is whole. Boss damage goes past 32 bits.
std::array<std::int64_t, 4> progress_fields(std::int64_t v) {
    // For 1000 this gives 1000, 3001, 3, 1007 and for 1001 it gives 1001, 3004, 4, 1008; a row
    // mixed from both matches neither.
    return {v, v * 3 + 1, v % 997, v + 7};
}
std::int64_t boss_damage(std::int64_t v) {
    return 5'000'000'000 + v;
}
std::string record_name(std::int64_t v) {
    // Joined by an underscore because a dash would split the name into two path parameters.
    return "dao_" + std::to_string(v);
}

std::string upload_path(Kind kind, const std::string& device, std::int64_t v) {
    switch (kind) {
        case kProgress: {
            const auto f = progress_fields(v);
            return "/vantorelstore/" + device + "-" + std::to_string(f[0]) + "-" +
                   std::to_string(f[1]) + "-" + std::to_string(f[2]) + "-" + std::to_string(f[3]);
        }
        case kNight:
            return "/vantorelnight/" + device + "-" + record_name(v) + "-" + std::to_string(v);
        default:
            return "/vantorelbossreducehp/" + device + "-" + record_name(v) + "-" +
                   std::to_string(boss_damage(v));
    }
}

// What one device has had answered 200 and what it has sent, per kind. Owned by one client
// thread at a time.
struct Device {
    std::string id;
    // Zero means none yet; the values start at 1, and acked never passes sent.
    std::array<std::int64_t, kKinds> acked{};
    std::array<std::int64_t, kKinds> sent{};
};

// Shared by the test thread and one round's clients, so what changes while they run is atomic; the
// port is set before they start.
struct Round {
    unsigned short port = 0;
    std::atomic<bool> killed{false};
    std::atomic<int> in_flight{0};
    std::atomic<int> acks{0};
};

// Sends uploads one after another for its devices until the server is gone.
void client(Round& round, std::vector<Device*> devices, unsigned seed) {
    std::mt19937 rng(seed);
    while (!round.killed) {
        Device& d = *devices[rng() % devices.size()];
        const auto kind = static_cast<Kind>(rng() % kKinds);
        // Raised before the connection is tried, so a value whose reply is lost still counts as
        // one that may be stored. A value that could not be sent is skipped, not used again.
        const std::int64_t v = ++d.sent[kind];
        ++round.in_flight;
        const int fd = connect_to(round.port);
        std::string reply;
        if (fd >= 0) {
            send_all(fd, "GET " + upload_path(kind, d.id, v) +
                             " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            reply = read_response(fd, 10);
            close(fd);
        }
        --round.in_flight;
        // A reply cut off before its status code gives 0, and the upload then counts as sent but
        // not as acknowledged.
        if (status_of(reply) == 200) {
            d.acked[kind] = v;
            ++round.acks;
        } else if (fd < 0) {
            // Between the kill and `killed` being set, connections are refused; the pause keeps
            // the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

unsigned seed_from_env() {
    if (const char* s = std::getenv("VANTOREL_CRASH_SEED")) {
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    }
    return std::random_device{}();
}

class Sqlite {
public:
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~Sqlite() { sqlite3_close(db_); }
    // Every row of `sql`, each column as text ("" for NULL).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto& row = out.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = sqlite3_column_text(st, c);
                // SQLite's pointer lasts only until the next step, so the text is copied; a NULL
                // column comes back as a null pointer.
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

class KillLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name in place of the X's.
        char dir[] = "/tmp/vantorel-crash-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        // After a failure the database stays on disk to be looked at.
        if (!HasFailure()) std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(KillLoop, EveryAcknowledgedUploadSurvivesSigkill) {
    const unsigned seed = seed_from_env();
    std::cout << "kill loop seed " << seed << " (VANTOREL_CRASH_SEED=" << seed
              << " repeats the kill moments)\n";
    std::mt19937 rng(seed);
    const std::string db = dir_ + "/v.db";

    // Never resized after this, since the clients hold pointers to its elements.
    std::vector<Device> devices(kClients * kDevicesPerClient);
    for (std::size_t i = 0; i < devices.size(); ++i) devices[i].id = "crash" + std::to_string(i);

    int killed_in_flight = 0;
    int acks = 0;
    for (int r = 0; r < kRounds; ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        // Every round opens the same file, so each start but the first follows a kill. The upload
        // limit is off because all clients come from one address.
        ServerProcess server({"--db", "sqlite:" + db, "--listen", "127.0.0.1:0", "--upload-rate",
                              "0", "--threads", "4"});
        ASSERT_TRUE(server.ready()) << server.ready_line();
        Round round;
        round.port = server.port();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            std::vector<Device*> mine;
            for (int j = 0; j < kDevicesPerClient; ++j) {
                // Client 3 gets devices 6 and 7: no device is shared between client threads, so
                // Device needs no lock.
                mine.push_back(&devices[static_cast<std::size_t>(c * kDevicesPerClient + j)]);
            }
            // The seeds are drawn here, in a fixed order with the pause below, so the same
            // starting seed gives the same draws.
            clients.emplace_back(client, std::ref(round), mine, static_cast<unsigned>(rng()));
        }
        // Some rounds die before their first commit, most in the middle of a stream of them.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 300)(rng)));
        killed_in_flight += round.in_flight.load();
        server.signal(SIGKILL);
        // 128 + 9 = 137 shows that the kill ended it. The wait also keeps the next round from
        // opening the file while this process is still there.
        EXPECT_EQ(server.wait_exit(20), 128 + SIGKILL);
        // Set only after the exit, so uploads keep coming right up to the kill. The joins must
        // come before the next round uses the devices again and before `round` goes out of scope.
        round.killed = true;
        for (auto& t : clients) t.join();
        acks += round.acks;
    }
    std::cout << kRounds << " rounds, " << acks << " uploads acknowledged, " << killed_in_flight
              << " in flight at the kills\n";
    // Otherwise the loop tested restarts, not crashes under load.
    EXPECT_GT(killed_in_flight, kRounds / 2);
    EXPECT_GT(acks, kRounds * 4);

    // Opened straight after the last kill, with no server start in between, so SQLite itself has
    // to recover what that kill left.
    Sqlite sql(db);
    EXPECT_EQ(sql.rows("PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
    std::map<std::string, std::vector<std::string>> progress, night, boss;
    // The columns are selected in the order of progress_fields, so that the texts can be compared
    // one by one.
    for (auto& row : sql.rows("SELECT device, night, lq, player_level, exp_level FROM progress")) {
        progress[row[0]] = {row.begin() + 1, row.end()};
    }
    for (auto& row : sql.rows("SELECT device, value, name FROM best_night")) {
        night[row[0]] = {row[1], row[2]};
    }
    for (auto& row : sql.rows("SELECT device, value, name FROM best_boss")) {
        boss[row[0]] = {row[1], row[2]};
    }

    // Stored: absent only if nothing was acknowledged; else a value from the last acknowledged
    // to the last sent, whole.
    const auto check = [](const std::map<std::string, std::vector<std::string>>& table,
                          const Device& d, Kind kind,
                          const std::function<std::vector<std::string>(std::int64_t)>& expect) {
        SCOPED_TRACE(d.id + " kind " + std::to_string(kind));
        const auto it = table.find(d.id);
        if (it == table.end()) {
            EXPECT_EQ(d.acked[kind], 0) << "an acknowledged upload is missing";
            return;
        }
        std::int64_t v = -1;
        // With 5 acknowledged and 7 sent, 5, 6 and 7 are all allowed: 6 and 7 may have been
        // committed before the kill cut off their replies. With nothing acknowledged the search
        // starts at 1, the first value sent.
        for (std::int64_t c = d.acked[kind] > 0 ? d.acked[kind] : 1; c <= d.sent[kind]; ++c) {
            if (expect(c) == it->second) v = c;
        }
        EXPECT_NE(v, -1) << "stored " << ::testing::PrintToString(it->second)
                         << ", last acknowledged " << d.acked[kind] << ", last sent "
                         << d.sent[kind];
    };
    for (const Device& d : devices) {
        check(progress, d, kProgress, [](std::int64_t v) {
            std::vector<std::string> out;
            for (const auto f : progress_fields(v)) out.push_back(std::to_string(f));
            return out;
        });
        check(night, d, kNight, [](std::int64_t v) {
            return std::vector<std::string>{std::to_string(v), record_name(v)};
        });
        check(boss, d, kBoss, [](std::int64_t v) {
            return std::vector<std::string>{std::to_string(boss_damage(v)), record_name(v)};
        });
    }
}

}  // namespace
}  // namespace server
