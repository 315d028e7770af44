/*
 * The acceptor thread polls the listening socket and gives each connection a worker thread, which
 * reads one request head, looks up its path among the scripted replies and answers, waits or stays
 * silent. The maps and the worker list are shared with the test's thread under mutex_. Waits for
 * input are polls of 10 ms, so the threads soon see stop_ and the destructor can join them.
 */
#include "tests/engine/sdl/desktop/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace engine::test {
namespace {

constexpr int kPollMs = 10;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 lets the kernel pick a free one, which getsockname() reads back into port. The
// caller owns the descriptor.
int bound_socket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in a = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send() may take just part of the data. MSG_NOSIGNAL turns a closed connection into an
        // error, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client went away; nothing to report
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = bound_socket(port_);
    if (::listen(listener_, 16) != 0) throw std::runtime_error("listen failed");
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters: with the acceptor joined no more workers are added, and they are joined
// without mutex_ held because serve() takes it. The listener is closed last, after the thread that
// polls it.
LoopbackServer::~LoopbackServer() {
    stop_.store(true);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
    ::close(listener_);
}

void LoopbackServer::script(std::string path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[std::move(path)] = std::move(reply);
}

std::string LoopbackServer::url(std::string_view path_and_query) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path_and_query);
}

int LoopbackServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

bool LoopbackServer::hung_up(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hung_up_.find(path);
    return it != hung_up_.end() && it->second;
}

void LoopbackServer::release(const std::string& path) {
    std::lock_guard lock(mutex_);
    released_[path] = true;
}

void LoopbackServer::accept_loop() {
    while (!stop_.load()) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackServer::serve(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (stop_.load()) break;
        if (ready <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    if (head.find("\r\n\r\n") == std::string::npos) {
        ::close(fd);
        return;
    }
    // "GET /path?query HTTP/1.1"
    const std::size_t start = head.find(' ') + 1;
    // For "GET /a?x=1 HTTP/1.1" start is 4 and the next space is at 10, so target is /a?x=1 and
    // path is /a. Without a query find() gives npos and the whole target is kept.
    const std::string target = head.substr(start, head.find(' ', start) - start);
    const std::string path = target.substr(0, target.find('?'));
    Reply reply{404, "not found", {}, Mode::Answer};
    {
        std::lock_guard lock(mutex_);
        ++requests_[path];
        // Copied, so a later script() for the path does not touch a request under way and the lock
        // is not held while it waits.
        if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
    }
    // A Silent request leaves this loop only when the server stops or the client hangs up; a Held
    // one also when its path is released.
    if (reply.mode != Mode::Answer) {
        for (;;) {
            if (stop_.load()) {
                ::close(fd);
                return;
            }
            if (reply.mode == Mode::Held) {
                std::lock_guard lock(mutex_);
                if (released_[path]) break;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            // Bytes that still arrive are dropped; 0 or an error means the client has gone.
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
                std::lock_guard lock(mutex_);
                hung_up_[path] = true;
                ::close(fd);
                return;
            }
        }
    }
    std::string out =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    // A 204 reply must not carry Content-Length.
    if (reply.status != 204) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n" + reply.headers + "\r\n" + reply.body;
    send_all(fd, out);
    ::shutdown(fd, SHUT_WR);
    // Read until the client closes, so it is not cut off by a reset.
    for (int i = 0; i < 100 && !stop_.load(); ++i) {
        // At most 100 rounds of 10 ms, so a client that keeps the connection open delays the
        // worker by about a second.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
    }
    ::close(fd);
}

int unused_port() {
    int port = 0;
    int fd = bound_socket(port);
    ::close(fd);
    return port;
}

}  // namespace engine::test
