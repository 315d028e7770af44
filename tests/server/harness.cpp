/*
 * Gives the tests a server to talk to and raw sockets to do it with. The server runs either on a
 * thread of the test process or as a child made by fork and exec, whose port is read from its
 * ready line. The client helpers connect, send, and read until the peer closes or one whole
 * response is there. Their timed waits run against a deadline fixed at the start, so a peer that
 * sends bit by bit cannot stretch them.
 */
#include "tests/server/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace server::test {
namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Never below zero, because poll takes a negative timeout as waiting for ever.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Starts the server with `extra`; the stream `piped` (stdout or stderr) goes to the returned
// pipe, the other to `other` (/dev/null when -1).
pid_t spawn(const std::vector<std::string>& extra, int piped, int& read_end, int other = -1) {
    std::vector<std::string> args = {VANTOREL_SERVER_BIN};
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers lead into `args`, which must not change from here until execv.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], piped);
        const int sink = other >= 0 ? other : open("/dev/null", O_WRONLY);
        dup2(sink, piped == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        // Not exit(), which would flush stdio buffers and run exit handlers copied from the test
        // process.
        _exit(127);
    }
    // If the parent kept the write end open, its reads would never see the end of the stream after
    // the child exits.
    close(fds[1]);
    read_end = fds[0];
    return pid;
}

}  // namespace

InProcessServer::InProcessServer(Store& store, ServerConfig config, bool upgrade,
                                 UploadLimit upload)
    : log_(std::tmpfile()),
      handler_(store, upgrade, Handler::local_date, Handler::Clock::now, upload) {
    config.address = "127.0.0.1";
    config.port = 0;
    http_ = std::make_unique<HttpServer>(handler_, config, log_);
    const std::string address = http_->local_address();
    port_ = static_cast<unsigned short>(std::stoi(address.substr(address.rfind(':') + 1)));
    thread_ = std::thread([this] { http_->run(); });
}

InProcessServer::~InProcessServer() {
    // The log can be closed only once run() has returned, as the server may write to it until
    // then.
    http_->stop();
    thread_.join();
    std::fclose(log_);
}

std::string InProcessServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string InProcessServer::log() const {
    std::fflush(log_);
    std::string out;
    char buf[4096];
    // Reading moves the one position the file has, so the end is remembered and put back for the
    // next log line.
    const long end = std::ftell(log_);
    std::rewind(log_);
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0) out.append(buf, n);
    std::fseek(log_, end, SEEK_SET);
    return out;
}

ServerProcess::ServerProcess(const std::vector<std::string>& extra) {
    pid_ = spawn(extra, STDOUT_FILENO, out_);
    const auto deadline = after(20);
    // The line may come in pieces. A timeout or the end of the stream leaves port_ at 0, which
    // ready() reports as false.
    while (ready_line_.find('\n') == std::string::npos) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0) break;
        char c[256];
        const ssize_t n = read(out_, c, sizeof c);
        if (n <= 0) break;
        ready_line_.append(c, static_cast<std::size_t>(n));
    }
    const std::string prefix = "vantorel-server: listening on 127.0.0.1:";
    // The newline is required so that a half-read port, such as 401 of 40123, is not taken for the
    // whole.
    if (ready_line_.starts_with(prefix) && ready_line_.ends_with("\n")) {
        port_ = static_cast<unsigned short>(std::stoi(ready_line_.substr(prefix.size())));
    }
}

ServerProcess::~ServerProcess() {
    // Once wait_exit has reaped the child, its pid may belong to another process, so it must not
    // be signalled.
    if (!status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(out_);
}

void ServerProcess::signal(int sig) const {
    kill(pid_, sig);
}

std::optional<int> ServerProcess::wait_exit(double seconds) {
    const auto deadline = after(seconds);
    while (!status_) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // An exit with 2 gives 2, a SIGKILL gives 128 + 9 = 137. Kept in status_ because a
            // child can be reaped only once.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (Clock::now() > deadline) break;
        usleep(10'000);
    }
    return status_;
}

RunResult run_server(const std::vector<std::string>& extra) {
    int err = -1;
    // Stdout goes to a file and not to a second pipe: while this function reads stderr to its end,
    // a full second pipe would block the child.
    std::FILE* out = std::tmpfile();
    const pid_t pid = spawn(extra, STDERR_FILENO, err, fileno(out));
    RunResult r;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(err, buf, sizeof buf)) > 0) r.err.append(buf, static_cast<std::size_t>(n));
    close(err);
    int st = 0;
    waitpid(pid, &st, 0);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // The child wrote through the same open file, so the shared position stands at the end of its
    // output.
    std::rewind(out);
    while ((n = static_cast<ssize_t>(std::fread(buf, 1, sizeof buf, out))) > 0) {
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    std::fclose(out);
    return r;
}

int connect_to(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the
        // test process.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string read_until_close(int fd, double seconds, bool* closed) {
    std::string out;
    const auto deadline = after(seconds);
    if (closed) *closed = false;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0) return out;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            return out;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

std::string read_response(int fd, double seconds) {
    std::string out;
    const auto deadline = after(seconds);
    while (true) {
        const std::size_t head = out.find("\r\n\r\n");
        if (head != std::string::npos) {
            const std::size_t cl = out.find("Content-Length: ");
            // 16 is the length of the field name with its colon and space. With the blank line
            // found at 80 and a length of 2, 80 + 4 + 2 = 86 bytes are needed; without the field
            // the body counts as empty.
            const std::size_t len = cl == std::string::npos ? 0 : std::stoul(out.substr(cl + 16));
            if (out.size() >= head + 4 + len) return out;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0) return out;
        char buf[4096];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

int status_of(const std::string& response) {
    // "HTTP/1.1 200" is 12 characters with the code at 9 to 11; anything shorter, such as an empty
    // reply, gives 0.
    if (!response.starts_with("HTTP/1.1 ") || response.size() < 12) return 0;
    return std::stoi(response.substr(9, 3));
}

std::string body_of(const std::string& response) {
    const std::size_t head = response.find("\r\n\r\n");
    return head == std::string::npos ? std::string{} : response.substr(head + 4);
}

std::string exchange(unsigned short port, const std::string& request) {
    const int fd = connect_to(port);
    if (fd < 0) return {};
    send_all(fd, request);
    // The request has to make the server close, or this waits the full 10 seconds.
    std::string out = read_until_close(fd, 10);
    close(fd);
    return out;
}

std::string get_request(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

long raise_open_files_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read again because the raise may have been refused.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? LONG_MAX : static_cast<long>(limit.rlim_cur);
}

}  // namespace server::test
