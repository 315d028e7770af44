/*
 * Turns a request target into a status and a plain text body. handle() wraps answer(), which
 * parses the target, charges uploads to the client's limit, then goes to the store or the ranking
 * cache; a StoreError from either ends as a 503. The HTTP side calls waits_on_store() first to
 * pick the thread, so handle() can run on several threads at once.
 */
#include "server/handler.h"

#include <ctime>
#include <utility>

#include "protocol/protocol.h"

namespace server {

// `now` is copied into rankings_ and only then moved into uploads_. Members initialise in
// declaration order, so declaring uploads_ first would leave rankings_ an empty clock.
Handler::Handler(Store& store, bool upgrade, std::function<std::string()> today,
                 std::function<Clock::time_point()> now, UploadLimit upload)
    : store_(store),
      upgrade_(upgrade),
      today_(std::move(today)),
      rankings_(store, std::chrono::seconds(1), now),
      uploads_(upload, std::move(now)) {}

std::string Handler::local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The _r form fills the caller's struct; store threads may be in here together.
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

Reply Handler::handle(std::string_view target, const std::string& client) {
    try {
        return answer(target, client);
    } catch (const StoreError&) {
        // The store's message may name the database; it stays out of the reply.
        return {503, "store unavailable"};
    }
}

bool Handler::waits_on_store(std::string_view target) {
    // By the path alone: on every request's way, so no parameter is parsed here. A bad one
    // found later costs a hop to a store thread, nothing more.
    for (const std::string_view path : {protocol::kStorePath, protocol::kInheritPath,
                                        protocol::kNightPath, protocol::kBossPath,
                                        protocol::kTrackPath}) {
        // A prefix match, so a query after the path does no harm. A new path that waits on the
        // store must join the list, or it blocks every connection sharing its thread.
        if (target.starts_with(path)) return true;
    }
    return false;
}

Reply Handler::answer(std::string_view target, const std::string& client) {
    using protocol::RequestKind;
    const protocol::Request r = protocol::parse_request(target);
    // Only requests that would write take a token: a 400 costs the store nothing.
    const bool upload =
        r.kind == RequestKind::Store || r.kind == RequestKind::Night || r.kind == RequestKind::Boss;
    // The token is spent before the write, so an upload that then fails with 503 has still used
    // one.
    if (upload && !client.empty() && !uploads_.allow(client)) return {429, "too many requests"};
    switch (r.kind) {
        case RequestKind::NotFound:
            return {404, "not found"};
        case RequestKind::Bad:
            return {400, "bad request: " + r.why};
        case RequestKind::Health:
            return {200, "ok"};
        case RequestKind::Upgrade:
            return {200, upgrade_ ? "1" : "0"};
        case RequestKind::Store:
            store_.put_progress(r.device, {r.values[0], r.values[1], r.values[2], r.values[3]});
            return {200, "ok"};
        case RequestKind::Inherit: {
            const auto p = store_.progress(r.device);
            // An unknown device is a normal answer, 200 with "0", not a 404.
            if (!p) return {200, "0"};
            return {200, protocol::format_progress(p->night, p->lq, p->level, p->exp_level)};
        }
        case RequestKind::Night:
            store_.put_night(r.device, r.name, r.values[0]);
            // Invalidate after the write: done before, another thread could refill the cache with
            // the old ranking in between.
            rankings_.invalidate(true);
            return {200, "ok"};
        case RequestKind::Boss:
            store_.put_boss(r.device, r.name, r.values[0]);
            rankings_.invalidate(false);
            return {200, "ok"};
        case RequestKind::NightRanking:
            return {200, rankings_.text(true)};
        case RequestKind::BossRanking:
            return {200, rankings_.text(false)};
        case RequestKind::Track:
            if (r.start_event) store_.track_start(r.device, today_());
            return {200, "ok"};
    }
    return {404, "not found"};
}

}  // namespace server
