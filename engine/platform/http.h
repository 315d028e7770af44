// engine/platform: HTTP GET with text replies.
// A request belongs to whoever started it: get() returns an HttpCall, and destroying or
// resetting that handle abandons the request, so its callback never runs. Otherwise the
// callback runs exactly once, on the main thread (through the MainThreadQueue). Only status
// 200 counts as success. No request waits forever: every one has connect and total time-outs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class MainThreadQueue;

struct HttpTimeouts {
    double connect_seconds = 5.0;
    double total_seconds = 10.0;
};

enum class HttpFailure {
    None,     // status 200
    Status,   // the server answered with another status
    Refused,  // the server could not be reached (refused, unknown host, no network)
    TimedOut,
};

struct HttpResult {
    bool ok = false;
    int status = 0;  // 0 when no reply arrived
    std::string body;
    std::string error;  // empty when ok; otherwise says which failure it was
    HttpFailure failure = HttpFailure::Refused;
};

// The one way implementations build results, so error texts read the same everywhere.
HttpResult http_response(int status, std::string body);
HttpResult http_refused(std::string_view detail = {});
HttpResult http_timed_out();

using HttpCallback = std::function<void(const HttpResult&)>;

// State shared by a handle and the implementation carrying out its request. The
// implementation may finish it from any thread; the callback itself is only ever touched on
// the main thread, so whatever it captures is also destroyed there.
class HttpRequest {
public:
    explicit HttpRequest(HttpCallback callback);

    // Any thread: lets a worker give up on a transfer nobody waits for.
    bool abandoned() const noexcept { return abandoned_.load(); }

    // Any thread. Posts result to queue; the first completion wins, later ones are ignored.
    static void complete(const std::shared_ptr<HttpRequest>& request, MainThreadQueue& queue,
                         HttpResult result);

private:
    friend class HttpCall;
    void abandon();
    bool pending() const noexcept;

    std::atomic<bool> abandoned_{false};
    std::atomic<bool> delivered_{false};
    HttpCallback callback_;
};

// Owning handle of one request. Copying gives an EMPTY handle, never a second owner:
// behaviours are copied by value when a template is cloned, and the clone must not share
// (or abandon) the original's request. Moving transfers ownership. Main thread only.
class HttpCall {
public:
    HttpCall() = default;
    explicit HttpCall(std::shared_ptr<HttpRequest> request) : request_(std::move(request)) {}
    ~HttpCall() { reset(); }

    HttpCall(const HttpCall&) noexcept {}
    HttpCall& operator=(const HttpCall& other) noexcept;
    HttpCall(HttpCall&& other) noexcept : request_(std::move(other.request_)) {}
    HttpCall& operator=(HttpCall&& other) noexcept;

    // Abandons the request if it has not been delivered yet; the handle is empty afterwards.
    void reset() noexcept;

    // A request is owned and its callback has not run yet.
    bool pending() const noexcept;
    bool empty() const noexcept { return request_ == nullptr; }

private:
    std::shared_ptr<HttpRequest> request_;
};

class Http {
public:
    virtual ~Http() = default;

    // Uses default_timeouts(), which come from Settings.
    [[nodiscard]] HttpCall get(std::string_view url, HttpCallback callback);
    [[nodiscard]] HttpCall get(std::string_view url, HttpTimeouts timeouts, HttpCallback callback);

    virtual HttpTimeouts default_timeouts() const = 0;

protected:
    virtual HttpCall start(std::string url, HttpTimeouts timeouts, HttpCallback callback) = 0;
};

}  // namespace engine
