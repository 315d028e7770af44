#include "server/http_server.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <atomic>
#include <utility>  // before Asio: 1.74's awaitable.hpp uses std::exchange unincluded

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Room for a request line with the longest target and the fullest header allowed, so the
// parser's own limit only trips on requests that are too big either way.
constexpr std::size_t kHeaderLimit = kMaxTargetBytes + kMaxFieldBytes + 64;

constexpr std::chrono::milliseconds kAcceptRetry{50};

std::string endpoint_text(const tcp::endpoint& e) {
    const auto a = e.address();
    const std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
    return host + ":" + std::to_string(e.port());
}

// Paths are logged without their query and with anything unprintable escaped, so a line
// stays one line.
std::string loggable_path(std::string_view target) {
    target = target.substr(0, target.find('?'));
    std::string out;
    for (const char c : target.substr(0, 256)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b >= 0x7F || c == '"') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    if (target.size() > 256) out += "...";
    return out;
}

}  // namespace

class Session;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(Handler& h, const ServerConfig& c, std::FILE* log)
        : handler(h),
          config(c),
          access_log(log),
          contexts(make_contexts(c.threads)),
          acceptor(*contexts[0]),
          accept_retry(*contexts[0]),
          store_pool(static_cast<std::size_t>(std::max(1, c.store_threads))) {
        // Lines bypass the stream's buffer: nothing may be left waiting in it.
        if (access_log) std::fflush(access_log);
    }

    void accept();
    void log_line(const std::string& client, std::string_view method, std::string_view target,
                  int status, double ms);
    void stop();

    Handler& handler;
    ServerConfig config;
    std::FILE* access_log;
    // One single-threaded context per serving thread, each connection on one of them: threads
    // never contend for one shared queue (which measured as most of a busy server's time).
    static std::vector<std::unique_ptr<asio::io_context>> make_contexts(int n) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, n); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }
    asio::io_context& next_context() { return *contexts[next++ % contexts.size()]; }

    std::vector<std::unique_ptr<asio::io_context>> contexts;
    // Keep each context running while it has no connection, until the stop.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> idle_guards;
    std::size_t next = 0;  // only touched by the one accept in progress
    tcp::acceptor acceptor;
    asio::steady_timer accept_retry;  // only touched by the one accept in progress
    asio::thread_pool store_pool;
    std::atomic<bool> stopping{false};
    std::atomic<int> open{0};
    std::mutex sessions_mutex;
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server)
        : stream_(std::move(socket)), server_(std::move(server)) {
        beast::error_code ec;
        const auto peer = stream_.socket().remote_endpoint(ec);
        client_ = ec ? "?" : endpoint_text(peer);
        address_ = ec ? "?" : peer.address().to_string();
    }
    ~Session() {
        --server_->open;
        const std::lock_guard lock(server_->sessions_mutex);
        server_->sessions.erase(this);
    }

    void start() {
        asio::dispatch(stream_.get_executor(),
                       beast::bind_front_handler(&Session::read, shared_from_this()));
    }

    // Any thread: an idle connection goes now, a request under way finishes. The session's
    // state is only touched on its own strand. The read is cancelled rather than the socket
    // closed, so bytes already taken off the socket still reach on_read, which decides.
    void post_stop() {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->reading_) self->stream_.cancel();
        });
    }

private:
    void read() {
        parser_.emplace();
        // A keep-alive reply written before the stop invites the next request: one already
        // sent is still answered.
        if (server_->stopping && !request_begun()) return close();
        parser_->header_limit(static_cast<std::uint32_t>(kHeaderLimit));
        stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(server_->config.read_timeout_seconds)));
        reading_ = true;
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec == asio::error::operation_aborted && server_->stopping && request_begun()) {
            // Cancelled at stop in the middle of a request: read the rest of it.
            return http::async_read_header(
                stream_, buffer_, *parser_,
                beast::bind_front_handler(&Session::on_read, shared_from_this()));
        }
        reading_ = false;
        started_ = std::chrono::steady_clock::now();
        if (ec == http::error::header_limit) return too_large();
        if (ec) return close();  // end of stream, time-out, malformed, or closed at stop
        stream_.expires_never();

        const auto& req = parser_->get();
        const std::string_view target(req.target().data(), req.target().size());
        // Bodies are never read, so a connection that sent one cannot be reused.
        const bool has_body =
            req.has_content_length() ? parser_->content_length().value_or(0) > 0 : req.chunked();
        std::size_t field_bytes = 0;
        for (const auto& f : req) field_bytes += f.name_string().size() + f.value().size() + 4;

        Reply reply;
        if (target.size() > kMaxTargetBytes) {
            reply = {414, "uri too long"};
        } else if (field_bytes > kMaxFieldBytes) {
            reply = {431, "header fields too large"};
        } else if (req.method() != http::verb::get) {
            reply = {405, "method not allowed"};
        } else if (Handler::waits_on_store(target)) {
            // The work guard keeps run() going while no socket operation is pending.
            asio::post(server_->store_pool,
                       [self = shared_from_this(), target = std::string(target), has_body,
                        work = asio::make_work_guard(stream_.get_executor())]() mutable {
                           Reply r = self->server_->handler.handle(target, self->address_);
                           asio::post(self->stream_.get_executor(),
                                      [self, has_body, r = std::move(r)]() mutable {
                                          self->answer(std::move(r), has_body);
                                      });
                       });
            return;
        } else {
            reply = server_->handler.handle(target, address_);
        }
        answer(std::move(reply), has_body);
    }

    // On the session's strand, with the request still in the parser.
    void answer(Reply reply, bool has_body) {
        const auto& req = parser_->get();
        const std::string_view target(req.target().data(), req.target().size());
        const std::string_view method(req.method_string().data(), req.method_string().size());
        const bool keep = req.keep_alive() && !has_body && reply.status < 414;
        respond(std::move(reply), keep, method, target, req.version());
    }

    // Any part of a request read, or waiting in the socket.
    bool request_begun() {
        beast::error_code ec;
        return parser_->got_some() || buffer_.size() > 0 || stream_.socket().available(ec) > 0;
    }

    void too_large() {
        // The parser takes the request line as soon as it is whole, so a target known here
        // means the line fitted and the fields broke the limit.
        const auto& req = parser_->get();
        const std::string_view target(req.target().data(), req.target().size());
        const std::string_view method(req.method_string().data(), req.method_string().size());
        const bool long_line = target.empty() || target.size() > kMaxTargetBytes;
        respond(long_line ? Reply{414, "uri too long"} : Reply{431, "header fields too large"},
                false, method, target, 11);
    }

    void respond(Reply reply, bool keep, std::string_view method, std::string_view target,
                 unsigned version) {
        server_->log_line(
            client_, method, target, reply.status,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_)
                .count());
        res_ = {};
        res_.version(version);
        res_.result(static_cast<http::status>(reply.status));
        res_.set(http::field::server, "vantorel-server");
        res_.set(http::field::content_type, "text/plain; charset=utf-8");
        if (reply.status == 405) res_.set(http::field::allow, "GET");
        res_.body() = std::move(reply.body);
        res_.keep_alive(keep && !server_->stopping);
        res_.prepare_payload();
        stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(server_->config.read_timeout_seconds)));
        http::async_write(stream_, res_,
                          beast::bind_front_handler(&Session::on_write, shared_from_this()));
    }

    void on_write(beast::error_code ec, std::size_t) {
        if (ec) return close();
        if (!res_.keep_alive()) return linger();
        read();
    }

    // Closing with unread bytes (a body, the rest of a huge header) would reset the
    // connection, and the client could lose the reply: wait briefly for its end instead.
    void linger() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.expires_after(std::chrono::seconds(1));
        discard_rest();
    }

    void discard_rest() {
        stream_.async_read_some(asio::buffer(discard_),
                                [self = shared_from_this()](beast::error_code e, std::size_t) {
                                    if (e) return self->close();
                                    self->discard_rest();
                                });
    }

    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    http::response<http::string_body> res_;
    std::shared_ptr<HttpServer::Impl> server_;
    std::string client_;   // address and port, for the log
    std::string address_;  // address alone: what upload limits count by
    std::array<char, 4096> discard_{};
    bool reading_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

void HttpServer::Impl::accept() {
    acceptor.async_accept(next_context(),
                          [self = shared_from_this()](beast::error_code ec, tcp::socket s) {
                              if (ec) {
                                  // Closed at stop; any other error (out of descriptors) is
                                  // retried, after a pause: at once, it would fail again at
                                  // once, in a loop that takes a whole core.
                                  if (self->stopping || !self->acceptor.is_open()) return;
                                  self->accept_retry.expires_after(kAcceptRetry);
                                  self->accept_retry.async_wait([self](beast::error_code) {
                                      if (!self->stopping) self->accept();
                                  });
                                  return;
                              }
                              if (self->open >= self->config.max_connections || self->stopping) {
                                  beast::error_code ignored;
                                  s.close(ignored);
                              } else {
                                  ++self->open;
                                  auto session = std::make_shared<Session>(std::move(s), self);
                                  {
                                      const std::lock_guard lock(self->sessions_mutex);
                                      self->sessions.emplace(session.get(), session);
                                  }
                                  session->start();
                              }
                              self->accept();
                          });
}

void HttpServer::Impl::log_line(const std::string& client, std::string_view method,
                                std::string_view target, int status, double ms) {
    if (access_log == nullptr) return;
    // The line is made here and handed to the kernel in one write: writes of one open file
    // are not interleaved, so threads need no lock (a lock held across a flush per request
    // was where busy threads queued).
    char tail[48];
    const int n = std::snprintf(tail, sizeof tail, " %d %.1fms\n", status, ms);
    std::string line;
    line.reserve(client.size() + target.size() + 64);
    line.append(client).append(" \"").append(method.substr(0, 16)).append(" ");
    line.append(loggable_path(target)).append("\"");
    line.append(tail, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof tail - 1)
                            : 0);
    const int fd = ::fileno(access_log);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t w = ::write(fd, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // a full disk loses log lines, never requests
        done += static_cast<std::size_t>(w);
    }
}

void HttpServer::Impl::stop() {
    asio::post(acceptor.get_executor(), [self = shared_from_this()] {
        if (self->stopping.exchange(true)) return;
        beast::error_code ec;
        self->acceptor.close(ec);
        self->accept_retry.cancel();
        std::vector<std::shared_ptr<Session>> live;
        {
            const std::lock_guard lock(self->sessions_mutex);
            for (auto& [ptr, weak] : self->sessions) {
                if (auto s = weak.lock()) live.push_back(std::move(s));
            }
        }
        for (auto& s : live) s->post_stop();
        // Only now may contexts end (once their connections have; the first runs this very
        // handler): a connection that ended meanwhile would leave its stop queued on a
        // context no longer run, holding the session and through it this whole state.
        self->idle_guards.clear();
    });
}

HttpServer::HttpServer(Handler& handler, const ServerConfig& config, std::FILE* access_log)
    : impl_(std::make_shared<Impl>(handler, config, access_log)) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(config.address, ec);
    if (ec) throw std::runtime_error("bad listen address " + config.address);
    const tcp::endpoint endpoint(address, config.port);
    impl_->acceptor.open(endpoint.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(endpoint, ec);
    if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        throw std::runtime_error("cannot listen on " + endpoint_text(endpoint) + ": " +
                                 ec.message());
    }
}

HttpServer::~HttpServer() = default;

std::string HttpServer::local_address() const {
    beast::error_code ec;
    return endpoint_text(impl_->acceptor.local_endpoint(ec));
}

void HttpServer::run() {
    for (auto& c : impl_->contexts) impl_->idle_guards.push_back(asio::make_work_guard(*c));
    impl_->accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl_->contexts.size(); ++i) {
        threads.emplace_back([this, i] { impl_->contexts[i]->run(); });
    }
    impl_->contexts[0]->run();
    for (auto& t : threads) t.join();
    impl_->store_pool.join();
}

void HttpServer::stop() {
    impl_->stop();
}

}  // namespace server
