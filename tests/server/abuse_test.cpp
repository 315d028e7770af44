// What a hostile or broken client can do to a running vantorel-server: hold connections with
// headers that never end, send requests far past the limits, open connections by the
// thousand. The server must keep answering and its memory must stay bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/harness.h"

namespace server {
namespace {

// What a second round may add: the 4 MiB ASan quarantine the server runs with fills as it
// frees, so a round can show that much growth and more without leaking; a leak of a
// kilobyte a connection would add about 10 MiB over a flood.
constexpr double kSecondRoundMib = 8;

using namespace server::test;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A /healthz on a fresh connection: its reply's status and the milliseconds to it.
std::pair<int, double> probe(unsigned short port) {
    const auto t = Clock::now();
    const std::string reply = server::test::exchange(port, get_request("/healthz"));
    return {status_of(reply), ms_since(t)};
}

// /healthz answered 200 within `seconds`, trying again while the server is busy.
bool serves_within(unsigned short port, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (probe(port).first == 200) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

double mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

class Abuse : public ::testing::Test {
protected:
    // ASan sets freed memory aside (256 MiB of it by default) before reusing it, so the
    // server's resident memory would count what it has freed; with a small quarantine it
    // counts what it holds. Children inherit this; ASan in this process has read its options.
    static void SetUpTestSuite() {
        raise_open_files_limit();
        const char* asan = std::getenv("ASAN_OPTIONS");
        saved_asan_ = asan ? std::optional<std::string>(asan) : std::nullopt;
        setenv("ASAN_OPTIONS",
               (saved_asan_ ? *saved_asan_ + ":" : "").append("quarantine_size_mb=4").c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (saved_asan_) {
            setenv("ASAN_OPTIONS", saved_asan_->c_str(), 1);
        } else {
            unsetenv("ASAN_OPTIONS");
        }
    }

    void start(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--db", "memory:", "--listen", "127.0.0.1:0"};
        args.insert(args.end(), extra.begin(), extra.end());
        server_.emplace(args);
        ASSERT_TRUE(server_->ready()) << server_->ready_line();
        ASSERT_TRUE(serves_within(port(), 10));
    }
    unsigned short port() const { return server_->port(); }
    long rss() const { return resident_kib(server_->pid()); }
    void stop_cleanly() {
        server_->signal(SIGTERM);
        EXPECT_EQ(server_->wait_exit(30), 0);
    }

    std::optional<ServerProcess> server_;
    static inline std::optional<std::string> saved_asan_;
};

// A header sent a byte at a time must not hold a connection past the read time-out: the
// time-out runs from the start of the request, not from the last byte.
TEST_F(Abuse, SlowLorisConnectionsNeitherBlockOthersNorStayPastTheTimeout) {
    constexpr int kLoris = 200;
    constexpr double kTimeout = 3;
    start({"--read-timeout", "3", "--max-connections", "512"});

    std::vector<int> fds;
    std::vector<Clock::time_point> opened;
    for (int i = 0; i < kLoris; ++i) {
        const int fd = connect_to(port());
        ASSERT_GE(fd, 0);
        send_all(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Slow: ");
        fds.push_back(fd);
        opened.push_back(Clock::now());
    }

    // One byte to each every 100 ms, and note when the server closes it.
    std::vector<double> lived_ms(kLoris, -1);
    std::atomic<int> open_count{kLoris};
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done && open_count > 0) {
            for (int i = 0; i < kLoris; ++i) {
                if (lived_ms[static_cast<std::size_t>(i)] >= 0) continue;
                const int fd = fds[static_cast<std::size_t>(i)];
                pollfd p{fd, POLLIN, 0};
                char c = 0;
                const bool gone = (poll(&p, 1, 0) > 0 && recv(fd, &c, 1, MSG_DONTWAIT) <= 0) ||
                                  send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0;
                if (gone) {
                    lived_ms[static_cast<std::size_t>(i)] =
                        ms_since(opened[static_cast<std::size_t>(i)]);
                    --open_count;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    std::vector<double> probe_ms;
    for (int i = 0; i < 15; ++i) {
        const auto [status, ms] = probe(port());
        EXPECT_EQ(status, 200);
        probe_ms.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    const int held_while_probing = open_count;

    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (open_count > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    done = true;
    trickle.join();
    for (const int fd : fds) close(fd);

    const double slowest_probe = *std::max_element(probe_ms.begin(), probe_ms.end());
    const double longest_life = *std::max_element(lived_ms.begin(), lived_ms.end());
    std::printf(
        "slow-loris: %d held while probing; probes %.1f-%.1f ms; closed after %.0f-%.0f ms\n",
        held_while_probing, *std::min_element(probe_ms.begin(), probe_ms.end()), slowest_probe,
        *std::min_element(lived_ms.begin(), lived_ms.end()), longest_life);
    EXPECT_EQ(held_while_probing, kLoris) << "the probes ran with fewer slow connections held";
    for (const double ms : probe_ms) EXPECT_LT(ms, 100);
    EXPECT_EQ(open_count, 0) << "trickling connections outlived the read time-out";
    for (const double ms : lived_ms) {
        EXPECT_GE(ms, kTimeout * 1000 - 200);
        EXPECT_LT(ms, kTimeout * 1000 + 3000);
    }
    stop_cleanly();
}

// The 414 and 431 cases themselves are in http_test.cpp; here, requests far past the limits,
// many times over: the server reads no more of them than its limit, and goes on serving.
TEST_F(Abuse, RequestsFarPastTheLimitsAreRefusedWithoutGrowingMemory) {
    start({});
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::string mb(1 << 20, 'a');
    std::string many_fields = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 20000; ++i) many_fields += "X-" + std::to_string(i) + ": v\r\n";
    const std::vector<Case> cases = {
        {"target of 64 KB", "GET /" + mb.substr(0, 65536) + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"target of 1 MB", "GET /" + mb + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"a field of 1 MB", "GET /healthz HTTP/1.1\r\nHost: x\r\nX: " + mb + "\r\n\r\n", 431},
        {"20000 small fields", many_fields + "\r\n", 431},
    };
    std::atomic<int> wrong{0};
    // Each case on a thread of its own, so several are being read at once.
    const auto send_each = [&](int times) {
        std::vector<std::thread> senders;
        for (const Case& c : cases) {
            senders.emplace_back([&, &c = c] {
                for (int i = 0; i < times; ++i) {
                    if (status_of(server::test::exchange(port(), c.request)) != c.status) {
                        ++wrong;
                    }
                }
            });
        }
        for (auto& t : senders) t.join();
    };
    // As with the flood below, a second round tells a cost paid once (buffers, the
    // allocator's caches) from one paid per request.
    constexpr int kEach = 40;
    std::vector<long> rss_after = {rss()};
    for (int round = 0; round < 2; ++round) {
        send_each(kEach);
        rss_after.push_back(rss());
    }
    std::size_t bytes = 0;
    for (const Case& c : cases) bytes += c.request.size() * kEach;
    std::printf(
        "oversized: 2 x %zu x %d requests (%.0f MiB each time); RSS %.1f MiB before, "
        "%.1f and %.1f after\n",
        cases.size(), kEach, static_cast<double>(bytes) / (1 << 20), mib(rss_after[0]),
        mib(rss_after[1]), mib(rss_after[2]));
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(probe(port()).first, 200);
    // The server reads about its header limit of each and drops the rest unread; one that
    // kept what it read would grow by the 90 MiB sent.
    EXPECT_LT(mib(rss_after[1] - rss_after[0]), 24);
    EXPECT_LT(mib(rss_after[2] - rss_after[1]), kSecondRoundMib);
    stop_cleanly();
}

// Opens `count` connections from `threads` threads as fast as the system allows, doing
// everything a client can do wrong with them, and closes them all; the milliseconds it took.
double flood(unsigned short port, int count, int threads) {
    const std::string full = "GET /vantorelupgrade/ HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::vector<int>> held(static_cast<std::size_t>(threads));
    const auto t = Clock::now();
    std::vector<std::thread> openers;
    for (int k = 0; k < threads; ++k) {
        openers.emplace_back([&, k] {
            for (int i = k; i < count; i += threads) {
                const int fd = connect_to(port);
                if (fd < 0) continue;
                // Nothing, a header cut short, a whole request, a pipelined pair.
                switch (i % 4) {
                    case 0:
                        break;
                    case 1:
                        send_all(fd, full.substr(0, 20));
                        break;
                    case 2:
                        send_all(fd, full);
                        break;
                    default:
                        send_all(fd, full + full);
                        break;
                }
                // Half closed at once (with a reply unread, that is a reset), half held.
                if ((i / 4) % 2 == 0) {
                    close(fd);
                } else {
                    held[static_cast<std::size_t>(k)].push_back(fd);
                }
            }
        });
    }
    for (auto& o : openers) o.join();
    const double ms = ms_since(t);
    for (auto& fds : held) {
        for (const int fd : fds) close(fd);
    }
    return ms;
}

// Past the cap the server closes connections at accept, so its memory follows the cap (512
// sessions, each with a header buffer of at most a few KB here), not the number opened.
TEST_F(Abuse, AFloodOfConnectionsLeavesMemoryBoundedAndTheServerServing) {
    constexpr int kConnections = 10000;
    ASSERT_GE(raise_open_files_limit(), kConnections / 2 + 200);
    start({"--read-timeout", "2"});
    std::vector<long> rss_after = {rss()};
    long peak = rss_after[0];
    std::atomic<bool> flooding{true};
    std::thread watch([&] {
        while (flooding) {
            peak = std::max(peak, rss());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The second flood shows whether the first one's growth was the cost of a full house,
    // paid once, or of the connections, paid again.
    std::vector<double> flood_ms;
    for (int round = 0; round < 2; ++round) {
        flood_ms.push_back(flood(port(), kConnections, 4));
        EXPECT_TRUE(serves_within(port(), 10)) << "flood " << round;
        rss_after.push_back(rss());
    }
    flooding = false;
    watch.join();
    std::printf(
        "flood: 2 x %d connections in %.0f and %.0f ms; RSS %.1f MiB before, %.1f and "
        "%.1f after, %.1f at most\n",
        kConnections, flood_ms[0], flood_ms[1], mib(rss_after[0]), mib(rss_after[1]),
        mib(rss_after[2]), mib(peak));
    EXPECT_LT(mib(peak - rss_after[0]), 32);
    EXPECT_LT(mib(rss_after[2] - rss_after[1]), kSecondRoundMib);
    stop_cleanly();
}

// Many systems start processes with a soft limit of 1024 open files (or less) under a far
// higher hard limit; the cap on connections should be what limits the server, not that.
TEST_F(Abuse, AServerStartedUnderALowOpenFilesLimitStillTakesConnectionsToItsCap) {
    constexpr int kHeld = 300;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_GE(saved.rlim_max, static_cast<rlim_t>(kHeld + 200));
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    start({"--max-connections", "512", "--read-timeout", "20"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    std::vector<int> held;
    for (int i = 0; i < kHeld; ++i) {
        held.push_back(connect_to(port()));
        ASSERT_GE(held.back(), 0);
        send_all(held.back(), "GET /healthz HTTP/1.1\r\n");
    }
    const auto [status, ms] = probe(port());
    EXPECT_EQ(status, 200) << "after " << ms << " ms";
    for (const int fd : held) close(fd);
    stop_cleanly();
}

// CPU seconds the process has used so far (user and system), from /proc/PID/stat.
double cpu_seconds(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return -1;
    char buf[1024] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    // Fields 14 and 15, counted after the command name, which may hold spaces.
    const std::string stat(buf, n);
    unsigned long user = 0, system = 0;
    if (std::sscanf(stat.c_str() + stat.rfind(')') + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) {
        return -1;
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Out of descriptors even so (a cap above the hard limit), the server waits for one to be
// freed instead of retrying its accept in a busy loop, and serves again once one is.
TEST_F(Abuse, OutOfDescriptorsTheServerNeitherSpinsNorStopsServing) {
    start({"--max-connections", "512", "--read-timeout", "20"});
    const rlimit tight{64, 64};
    ASSERT_EQ(prlimit(server_->pid(), RLIMIT_NOFILE, &tight, nullptr), 0);
    std::vector<int> held;
    for (int i = 0; i < 100; ++i) {
        held.push_back(connect_to(port()));
        ASSERT_GE(held.back(), 0);
        send_all(held.back(), "GET /healthz HTTP/1.1\r\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the server is at its limit
    const double cpu_before = cpu_seconds(server_->pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu_used = cpu_seconds(server_->pid()) - cpu_before;
    std::printf("out of descriptors: %.2f s of CPU in 1 s\n", cpu_used);
    EXPECT_LT(cpu_used, 0.2);
    for (const int fd : held) close(fd);
    EXPECT_TRUE(serves_within(port(), 5));
    stop_cleanly();
}

}  // namespace
}  // namespace server
