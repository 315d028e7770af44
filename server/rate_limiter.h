// server: a token bucket per client address. Each address may send `burst` requests at once,
// then `rate` per second; a request past that is refused. Safe from several threads.
// Buckets that have refilled are forgotten, so memory follows the addresses seen lately.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

struct UploadLimit {
    double rate = 2.0;  // tokens per second; 0 turns the limit off
    double burst = 20.0;
};

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(UploadLimit limit, std::function<Clock::time_point()> now = Clock::now);

    // Takes a token from the address's bucket; false when it has none.
    bool allow(const std::string& address);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point at{};
    };

    double refilled(const Bucket& b, Clock::time_point now) const;
    void forget_full(Clock::time_point now);

    UploadLimit limit_;
    std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweep_at_ = 1024;
};

}  // namespace server
