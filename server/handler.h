// server: what each request target is answered with. No sockets here, so every reply can be
// tested directly; the HTTP side (http_server.h) only checks method and size first.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "server/ranking_cache.h"
#include "server/rate_limiter.h"
#include "server/store/store.h"

namespace server {

struct Reply {
    int status = 200;
    std::string body;
};

// Ranks 1-20 make the first block of a ranking reply, 21-40 the second.
inline constexpr int kRankingBlock = 20;

class Handler {
public:
    using Clock = std::chrono::steady_clock;

    // today: the server's local date as "yyyy-MM-dd"; now: the clock rankings expire and
    // upload buckets refill by. Both replaced in tests.
    Handler(Store& store, bool upgrade, std::function<std::string()> today = local_date,
            std::function<Clock::time_point()> now = Clock::now, UploadLimit upload = {});

    // A StoreError answers 503; nothing else throws. Uploads (store, night, boss) from
    // `client` past its limit are 429; an empty client is this process itself, never limited.
    Reply handle(std::string_view target, const std::string& client = {});

    static std::string local_date();

    // Whether answering `target` waits on the store (writes, hand-overs, start events): such
    // requests are answered off the connection threads. Rankings come from the cache.
    static bool waits_on_store(std::string_view target);

private:
    Reply answer(std::string_view target, const std::string& client);

    Store& store_;
    bool upgrade_;
    std::function<std::string()> today_;
    RankingCache rankings_;
    RateLimiter uploads_;
};

}  // namespace server
