// tests/server: a server to talk to, and a plain socket for what no well-behaved client sends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/http_server.h"
#include "server/memory_store.h"

namespace server::test {

// A MemoryStore behind the Store interface, for test stores that change one or two calls
// (count them, hold them) and pass the rest on.
class ForwardingStore : public Store {
public:
    void put_progress(const std::string& d, const ProgressRecord& r) override {
        inner.put_progress(d, r);
    }
    std::optional<ProgressRecord> progress(const std::string& d) override {
        return inner.progress(d);
    }
    void put_night(const std::string& d, const std::string& n, std::int64_t v) override {
        inner.put_night(d, n, v);
    }
    void put_boss(const std::string& d, const std::string& n, std::int64_t v) override {
        inner.put_boss(d, n, v);
    }
    std::vector<RankEntry> night_ranking(int offset, int limit) override {
        return inner.night_ranking(offset, limit);
    }
    std::vector<RankEntry> boss_ranking(int offset, int limit) override {
        return inner.boss_ranking(offset, limit);
    }
    void track_start(const std::string& d, const std::string& day) override {
        inner.track_start(d, day);
    }
    std::int64_t daily_active(const std::string& day) override { return inner.daily_active(day); }

    MemoryStore inner;
};

// An HttpServer on a loopback port chosen by the system, served on threads of this process.
class InProcessServer {
public:
    explicit InProcessServer(Store& store, ServerConfig config = {}, bool upgrade = false,
                             UploadLimit upload = {});
    ~InProcessServer();
    unsigned short port() const { return port_; }
    std::string url(const std::string& path) const;
    // The access log so far.
    std::string log() const;

private:
    std::FILE* log_;
    Handler handler_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
    unsigned short port_ = 0;
};

// vantorel-server as a child process, started with `args` and read until its ready line.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();
    bool ready() const { return port_ != 0; }
    unsigned short port() const { return port_; }
    const std::string& ready_line() const { return ready_line_; }
    void signal(int sig) const;
    pid_t pid() const { return pid_; }
    // The exit status once it has exited within `seconds`; nullopt otherwise.
    std::optional<int> wait_exit(double seconds);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string ready_line_;
    unsigned short port_ = 0;
    std::optional<int> status_;
};

// The process's exit code, stdout and stderr, for a run that is expected to end by itself.
struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};
RunResult run_server(const std::vector<std::string>& args);

// A connected loopback socket; -1 when refused.
int connect_to(unsigned short port);
void send_all(int fd, const std::string& data);
// Reads until the peer closes or `seconds` pass; `closed` tells which.
std::string read_until_close(int fd, double seconds, bool* closed = nullptr);
// Reads one response whose head and body (by Content-Length) have arrived.
std::string read_response(int fd, double seconds);
int status_of(const std::string& response);
std::string body_of(const std::string& response);
// Sends a whole request on a new connection and reads to close.
std::string exchange(unsigned short port, const std::string& request);
// A GET of `path` that asks for the connection to be closed after it.
std::string get_request(const std::string& path);

// The process's resident memory (VmRSS) in KiB; -1 when it cannot be read.
long resident_kib(pid_t pid);
// Raises this process's soft limit on open files to its hard limit (children inherit it);
// returns the limit now in force.
long raise_open_files_limit();

}  // namespace server::test
