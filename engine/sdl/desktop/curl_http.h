// engine/sdl/desktop: Http over libcurl, for the desktop build.
// One worker thread runs every transfer through a curl multi handle, so a slow server does
// not hold up the others. Only http:// and https:// URLs are fetched (redirects included);
// anything else is refused without touching the network. Time-outs always apply: values
// that are not positive fall back to the defaults. A transfer whose handle is reset is
// cancelled within a poll interval and its callback never runs. Replies larger than the
// body limit are dropped as errors. Per request, only curl failures are logged, as
// "network problem: <curl's text>"; URLs (which may carry tokens) never are.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/platform/http.h"

namespace engine {

class Log;
class MainThreadQueue;

class CurlHttp final : public Http {
public:
    static constexpr std::size_t kDefaultMaxBodyBytes = 8u << 20;

    // Starts the worker. queue and log must outlive this object.
    CurlHttp(MainThreadQueue& queue, Log& log, HttpTimeouts defaults,
             std::size_t max_body_bytes = kDefaultMaxBodyBytes);
    // Stops the worker; requests still under way are dropped and never call back.
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpTimeouts default_timeouts() const override;

private:
    HttpCall start(std::string url, HttpTimeouts timeouts, HttpCallback callback) override;

    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace engine
