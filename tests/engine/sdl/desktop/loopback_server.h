// A scripted HTTP/1.1 server on 127.0.0.1 for the HTTP tests: each path gets a fixed reply,
// silence (the connection stays open and nothing is sent) or a reply held back until the test
// releases it. Every connection is served on its own thread; all stop with the server.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::test {

class LoopbackServer {
public:
    enum class Mode { Answer, Silent, Held };
    struct Reply {
        int status = 200;
        std::string body;
        std::string headers;  // extra header lines, each ending in "\r\n"
        Mode mode = Mode::Answer;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Unscripted paths answer 404.
    void script(std::string path, Reply reply);
    std::string url(std::string_view path_and_query) const;
    int port() const { return port_; }

    // Connections accepted so far.
    int connections() const { return connections_.load(); }
    // Requests read for path (the query is not part of it).
    int requests(const std::string& path) const;
    // Whether the client hung up on a Held or Silent request for path before any reply.
    bool hung_up(const std::string& path) const;
    // Sends the replies held back for path, and those of later requests for it at once.
    void release(const std::string& path);

    // Polls pred every 5 ms until it holds or limit passes.
    template <class Pred>
    static bool wait_for(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void accept_loop();
    void serve(int fd);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> requests_;
    std::map<std::string, bool> hung_up_;
    std::map<std::string, bool> released_;
    std::vector<std::thread> workers_;  // guarded by mutex_
    std::thread acceptor_;
};

// A port on 127.0.0.1 that nothing listens on (bound for a moment, then let go).
int unused_port();

}  // namespace engine::test
