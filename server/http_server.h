// server: the HTTP side over Boost.Beast. Reads request headers only (bodies are never read;
// a request that carries one is answered and its connection closed), answers GET through the
// Handler, and writes one access-log line per request: client, method, path without query,
// status, milliseconds.
//
// Limits: a target over 2 KB is 414, header fields over 8 KB are 431, a connection that has
// not sent a whole request header within the read time-out is closed (one deadline per
// request, which bytes trickling in do not push back), and connections past the cap are
// closed on accept.
// Requests that wait on the store are answered on threads of their own (store_threads): a
// commit waiting for the disk holds no connection thread, and the writes waiting together can
// share one commit.
// stop() (any thread) closes the listening socket, closes idle connections and lets every
// request already being received or answered finish; run() returns once all are done.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "server/handler.h"

namespace server {

struct ServerConfig {
    std::string address = "127.0.0.1";
    unsigned short port = 8700;
    int threads = 4;         // connection threads
    int store_threads = 32;  // threads that wait on the store, so commits can be grouped
    double read_timeout_seconds = 10.0;
    int max_connections = 512;
};

inline constexpr std::size_t kMaxTargetBytes = 2048;
inline constexpr std::size_t kMaxFieldBytes = 8192;

class HttpServer {
public:
    // Binds and listens; throws std::runtime_error when it cannot.
    HttpServer(Handler& handler, const ServerConfig& config, std::FILE* access_log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "ADDR:PORT" actually bound (the port chosen by the system when 0 was asked).
    std::string local_address() const;
    // Serves on config.threads threads (this one included) until stopped and drained.
    void run();
    void stop();

    struct Impl;  // defined beside the connections that share it

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace server
