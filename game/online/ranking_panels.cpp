/*
 * Fetches a ranking text and lays it out in two pairs of text columns. Both panels run the same
 * path: a press goes through fetch, and the reply comes back to the panel's Result method, then
 * show, fill_ranking and fill_block. They differ only in server path, value header and target
 * columns. Each has its own canotGet, which decides whether a press shows the toast and never
 * holds back the request.
 */
#include "game/online/ranking_panels.h"

#include <vector>

#include "engine/scene/world.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "protocol/protocol.h"

namespace game {
namespace {

constexpr std::string_view kNameHeader = "昵称";

// Appends to what the columns already show, so the caller must have reset them to their headers.
// Each entry adds one line to both texts, even with an empty value, which keeps names and values
// level. Either column may be null; the other is still filled.
void fill_block(const std::vector<protocol::RankingLine>& block, engine::Text* names,
                engine::Text* values) {
    std::string name_lines = names ? names->text() : std::string();
    std::string value_lines = values ? values->text() : std::string();
    for (const protocol::RankingLine& entry : block) {
        name_lines += "\n" + entry.name;
        value_lines += "\n" + entry.value;
    }
    if (names) names->set_text(name_lines);
    if (values) values->set_text(value_lines);
}

// Both panels' refresh: the toast within the lock, the fetch, and a release of its own.
void fetch(engine::Behaviour& panel, std::string_view path, bool& canotGet, ServerReply done,
           engine::Routine release) {
    if (canotGet) GlobalToolBox::MyToast(panel.world(), "请不要频繁刷新");
    engine::Services& s = GameContext::of(panel.world()).services();
    panel.start(request_with_reply(s, s.settings.server_url + std::string(path), std::move(done)));
    // The lock counts from the press and not from the reply, so a slow server does not lengthen
    // it.
    canotGet = true;
    panel.start(std::move(release));
}

// Both panels' reply: a failure says so; an empty reply keeps what is shown.
void show(engine::World& world, const std::string& reply, std::string_view value_header,
          engine::Text* name1, engine::Text* value1, engine::Text* name2, engine::Text* value2) {
    // Returning before fill_ranking keeps the previous ranking on screen under the toast.
    if (reply == "Error") {
        GlobalToolBox::MyToast(world, "排行榜获取失败");
        return;
    }
    fill_ranking(reply, value_header, name1, value1, name2, value2);
}

}  // namespace

void fill_ranking(std::string_view reply, std::string_view value_header, engine::Text* name1,
                  engine::Text* value1, engine::Text* name2, engine::Text* value2) {
    // This has to come before the headers are written, or an empty reply would wipe the ranking
    // shown.
    if (reply.empty()) return;
    // Resetting drops the old rows; without it fill_block would add the new ones below them. All
    // four columns are reset, so a reply with one block leaves the second pair with headers only.
    for (engine::Text* t : {name1, name2})
        if (t) t->set_text(std::string(kNameHeader));
    for (engine::Text* t : {value1, value2})
        if (t) t->set_text(std::string(value_header));
    const auto blocks = protocol::parse_ranking(reply);
    // Relies on parse_ranking giving at least one block for a text that is not empty.
    fill_block(blocks[0], name1, value1);
    if (blocks.size() > 1) fill_block(blocks[1], name2, value2);
}

// --- night -----------------------------------------------------------------------------------

void NightRankingPanel::GetNightRanking() {
    // The callback keeps a checked reference, because the panel may be gone when the reply
    // arrives.
    engine::Ref<NightRankingPanel> self(*this);
    fetch(*this, protocol::kNightRankingPath, canotGet,
          [self](const std::string& r) {
              if (self) self->GetNightRankingResult(r);
          },
          ReleaseLock());
}

void NightRankingPanel::GetNightRankingResult(const std::string& result) {
    show(world(), result, "度过夜晚", showText1_name.get(), showText1_night.get(),
         showText2_name.get(), showText2_night.get());
}

void NightRankingPanel::setCanotGet() {
    canotGet = false;
}

// Started by fetch on the panel, one for each press.
engine::Routine NightRankingPanel::ReleaseLock() {
    co_await engine::wait(engine::GameSeconds(kRankingRefreshLock));
    setCanotGet();
}

// --- boss ------------------------------------------------------------------------------------

void BossRankingPanelController::GetBossRanking() {
    engine::Ref<BossRankingPanelController> self(*this);
    fetch(*this, protocol::kBossRankingPath, canotGet,
          [self](const std::string& r) {
              if (self) self->GetBossRankingResult(r);
          },
          ReleaseLock());
}

void BossRankingPanelController::GetBossRankingResult(const std::string& result) {
    show(world(), result, "伤害", showText1_name.get(), showText1_reducehp.get(),
         showText2_name.get(), showText2_reducehp.get());
}

void BossRankingPanelController::setCanotGet() {
    canotGet = false;
}

engine::Routine BossRankingPanelController::ReleaseLock() {
    co_await engine::wait(engine::GameSeconds(kRankingRefreshLock));
    setCanotGet();
}

}  // namespace game
