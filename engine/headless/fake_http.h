// engine/headless: Http answered by the test. Replies are scripted per URL (or by a handler)
// and delivered through the MainThreadQueue, so a callback runs on the next drain, never
// inside get(). A URL with no scripted reply fails like a refused connection. Requests can
// be held and released one by one to test what happens while a reply is outstanding.
// Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/http.h"

namespace engine {

class FakeHttp final : public Http {
public:
    struct Request {
        std::string url;
        HttpTimeouts timeouts;
    };
    // Asked for URLs without a scripted reply; nullopt refuses the connection.
    using Handler = std::function<std::optional<HttpResult>(const std::string& url)>;

    explicit FakeHttp(MainThreadQueue& queue, HttpTimeouts defaults = {});

    // Every later request for exactly url gets result (build it with http_response etc.).
    void reply(std::string url, HttpResult result);
    void reply_ok(std::string url, std::string body) {
        reply(std::move(url), http_response(200, std::move(body)));
    }
    void set_handler(Handler handler) { handler_ = std::move(handler); }

    // While held, new requests wait; their replies are looked up when they are released.
    // Turning holding off does not release those already waiting.
    void hold_replies(bool hold) { hold_ = hold; }
    // Releases the oldest waiting request that is still wanted; false if there is none.
    bool release_next();
    // Returns how many were released.
    std::size_t release_all();
    // Waiting requests whose caller still holds the handle.
    std::size_t held() const;

    // Every get() in order, abandoned ones included.
    const std::vector<Request>& requests() const { return requests_; }
    void clear_requests() { requests_.clear(); }

    HttpTimeouts default_timeouts() const override { return defaults_; }

private:
    struct Held {
        std::string url;
        std::shared_ptr<HttpRequest> request;
    };

    HttpCall start(std::string url, HttpTimeouts timeouts, HttpCallback callback) override;
    HttpResult answer(const std::string& url) const;

    MainThreadQueue& queue_;
    HttpTimeouts defaults_;
    std::map<std::string, HttpResult, std::less<>> replies_;
    Handler handler_;
    bool hold_ = false;
    std::deque<Held> held_;
    std::vector<Request> requests_;
};

}  // namespace engine
