/*
 * Records each started request, then either completes it at once through the queue or parks it in
 * held_ until a release, oldest first. Both paths get their result from answer(), which tries the
 * scripted reply, then the handler, then refuses.
 */
#include "engine/headless/fake_http.h"

#include <algorithm>
#include <utility>

namespace engine {

FakeHttp::FakeHttp(MainThreadQueue& queue, HttpTimeouts defaults)
    : queue_(queue), defaults_(defaults) {}

void FakeHttp::reply(std::string url, HttpResult result) {
    replies_.insert_or_assign(std::move(url), std::move(result));
}

HttpResult FakeHttp::answer(const std::string& url) const {
    if (auto it = replies_.find(url); it != replies_.end()) return it->second;
    if (handler_) {
        if (std::optional<HttpResult> r = handler_(url)) return std::move(*r);
    }
    return http_refused("no reply scripted for " + url);
}

HttpCall FakeHttp::start(std::string url, HttpTimeouts timeouts, HttpCallback callback) {
    // Copies url, because it is still needed below for the answer or the held entry.
    requests_.push_back(Request{url, timeouts});
    auto request = std::make_shared<HttpRequest>(std::move(callback));
    if (hold_) {
        held_.push_back(Held{std::move(url), request});
    } else {
        HttpRequest::complete(request, queue_, answer(url));
    }
    return HttpCall(std::move(request));
}

bool FakeHttp::release_next() {
    while (!held_.empty()) {
        Held next = std::move(held_.front());
        held_.pop_front();
        // An abandoned request is dropped and the loop goes on, so true means that one was really
        // completed.
        if (next.request->abandoned()) continue;
        HttpRequest::complete(next.request, queue_, answer(next.url));
        return true;
    }
    return false;
}

std::size_t FakeHttp::release_all() {
    std::size_t n = 0;
    while (release_next()) ++n;
    return n;
}

std::size_t FakeHttp::held() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const Held& h) { return !h.request->abandoned(); }));
}

}  // namespace engine
