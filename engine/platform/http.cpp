#include "engine/platform/http.h"

#include <utility>

#include "engine/platform/main_thread_queue.h"

namespace engine {

HttpResult http_response(int status, std::string body) {
    HttpResult r;
    r.status = status;
    r.body = std::move(body);
    r.ok = status == 200;
    if (r.ok) {
        r.failure = HttpFailure::None;
    } else {
        r.failure = HttpFailure::Status;
        r.error = "HTTP status " + std::to_string(status);
    }
    return r;
}

HttpResult http_refused(std::string_view detail) {
    HttpResult r;
    r.failure = HttpFailure::Refused;
    r.error = "connection refused";
    if (!detail.empty()) {
        r.error += ": ";
        r.error += detail;
    }
    return r;
}

HttpResult http_timed_out() {
    HttpResult r;
    r.failure = HttpFailure::TimedOut;
    r.error = "timed out";
    return r;
}

HttpRequest::HttpRequest(HttpCallback callback) : callback_(std::move(callback)) {}

void HttpRequest::complete(const std::shared_ptr<HttpRequest>& request, MainThreadQueue& queue,
                           HttpResult result) {
    if (!request) return;
    queue.post([request, result = std::move(result)] {
        if (request->abandoned_.load()) return;
        request->delivered_.store(true);
        // Moved out first: the callback may reset the very handle that owns this request.
        // A later completion then finds no callback, so the first one wins.
        HttpCallback callback = std::move(request->callback_);
        request->callback_ = nullptr;
        if (callback) callback(result);
    });
}

void HttpRequest::abandon() {
    abandoned_.store(true);
    // Drop the captures now, on the main thread, rather than whenever the last reference
    // (perhaps a worker's) goes away.
    callback_ = nullptr;
}

bool HttpRequest::pending() const noexcept {
    return !abandoned_.load() && !delivered_.load();
}

HttpCall& HttpCall::operator=(const HttpCall& other) noexcept {
    // Assigning a copy makes this a fresh handle: whatever it owned is abandoned.
    if (this != &other) reset();
    return *this;
}

HttpCall& HttpCall::operator=(HttpCall&& other) noexcept {
    if (this != &other) {
        reset();
        request_ = std::move(other.request_);
    }
    return *this;
}

void HttpCall::reset() noexcept {
    if (!request_) return;
    if (request_->pending()) request_->abandon();
    request_.reset();
}

bool HttpCall::pending() const noexcept {
    return request_ && request_->pending();
}

HttpCall Http::get(std::string_view url, HttpCallback callback) {
    return start(std::string(url), default_timeouts(), std::move(callback));
}

HttpCall Http::get(std::string_view url, HttpTimeouts timeouts, HttpCallback callback) {
    return start(std::string(url), timeouts, std::move(callback));
}

}  // namespace engine
