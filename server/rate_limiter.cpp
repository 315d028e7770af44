/*
 * Refills buckets without a timer: allow works out what an address has earned since its last call,
 * then takes one token.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <utility>

namespace server {

RateLimiter::RateLimiter(UploadLimit limit, std::function<Clock::time_point()> now)
    : limit_(limit), now_(std::move(now)) {}

double RateLimiter::refilled(const Bucket& b, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    // At rate 2 and burst 20, 5 tokens become 11 after 3 seconds and 20 after 15. Negative time
    // counts as none, since allow reads the clock before it locks.
    return std::min(limit_.burst, b.tokens + std::max(0.0, seconds) * limit_.rate);
}

void RateLimiter::forget_full(Clock::time_point now) {
    // A full bucket is what a new address gets anyway.
    std::erase_if(buckets_,
                  [&](const auto& kv) { return refilled(kv.second, now) >= limit_.burst; });
    // Doubling keeps sweeps rare: 3000 buckets left means the next at 6000.
    sweep_at_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

bool RateLimiter::allow(const std::string& address) {
    if (limit_.rate <= 0) return true;
    const Clock::time_point now = now_();
    const std::lock_guard lock(mutex_);
    if (buckets_.size() >= sweep_at_) forget_full(now);
    Bucket& b = buckets_.try_emplace(address, Bucket{limit_.burst, now}).first->second;
    b.tokens = refilled(b, now);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace server
