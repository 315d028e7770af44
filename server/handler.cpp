#include "server/handler.h"

#include <ctime>
#include <utility>
#include <vector>

#include "protocol/protocol.h"

namespace server {

Handler::Handler(Store& store, bool upgrade, std::function<std::string()> today)
    : store_(store), upgrade_(upgrade), today_(std::move(today)) {}

std::string Handler::local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

Reply Handler::handle(std::string_view target) {
    try {
        return answer(target);
    } catch (const StoreError&) {
        // The store's message may name the database; it stays out of the reply.
        return {503, "store unavailable"};
    }
}

std::string Handler::ranking(bool night) {
    std::vector<std::vector<protocol::RankingLine>> blocks;
    for (int b = 0; b < 2; ++b) {
        const auto entries = night ? store_.night_ranking(b * kRankingBlock, kRankingBlock)
                                   : store_.boss_ranking(b * kRankingBlock, kRankingBlock);
        auto& lines = blocks.emplace_back();
        for (const RankEntry& e : entries) lines.push_back({e.name, std::to_string(e.value)});
    }
    return protocol::build_ranking(blocks);
}

Reply Handler::answer(std::string_view target) {
    using protocol::RequestKind;
    const protocol::Request r = protocol::parse_request(target);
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
            if (!p) return {200, "0"};
            return {200, protocol::format_progress(p->night, p->lq, p->level, p->exp_level)};
        }
        case RequestKind::Night:
            store_.put_night(r.device, r.name, r.values[0]);
            return {200, "ok"};
        case RequestKind::Boss:
            store_.put_boss(r.device, r.name, r.values[0]);
            return {200, "ok"};
        case RequestKind::NightRanking:
            return {200, ranking(true)};
        case RequestKind::BossRanking:
            return {200, ranking(false)};
        case RequestKind::Track:
            if (r.start_event) store_.track_start(r.device, today_());
            return {200, "ok"};
    }
    return {404, "not found"};
}

}  // namespace server
