// game/online: the two leaderboard panels of the main screen.
//
// Purpose: a press of the panel's refresh asks the game server for its ranking text and fills
// two pairs of columns (names, values) from it: the first block (ranks 1-20) in the first
// pair, the second (21-40) in the second. A refresh within 6 s of the last says
// "请不要频繁刷新" and fetches all the same; a failed fetch says "排行榜获取失败".
// Dependencies: the game server's requests (core), the short toast.
// Limitations: the panel never fetches by itself; a fetch still running when the panel is
// closed is dropped with it. An entry without ":" shows as a name with an
// empty value (the server never sends one).
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "engine/time/routine.h"
#include "engine/ui/widgets.h"

namespace game {

inline constexpr float kRankingRefreshLock = 6.0f;  // seconds of game time

// The ranking text `reply` into the columns, under the headers "昵称" and `value_header`.
// Empty: nothing changes. Blocks past the second are ignored.
void fill_ranking(std::string_view reply, std::string_view value_header, engine::Text* name1,
                  engine::Text* value1, engine::Text* name2, engine::Text* value2);

class NightRankingPanel : public engine::Cloneable<NightRankingPanel> {
public:
    engine::Ref<engine::Text> showText1_name;
    engine::Ref<engine::Text> showText1_night;
    engine::Ref<engine::Text> showText2_name;
    engine::Ref<engine::Text> showText2_night;

    void GetNightRanking();
    void GetNightRankingResult(const std::string& result);
    void setCanotGet();

private:
    // Hiding the panel stops its routines, the lock's release with them: a closed panel
    // would otherwise say "请不要频繁刷新" for good.
    void on_hide() override { canotGet = false; }
    engine::Routine ReleaseLock();
    bool canotGet = false;
};

class BossRankingPanelController : public engine::Cloneable<BossRankingPanelController> {
public:
    engine::Ref<engine::Text> showText1_name;
    engine::Ref<engine::Text> showText1_reducehp;
    engine::Ref<engine::Text> showText2_name;
    engine::Ref<engine::Text> showText2_reducehp;

    void GetBossRanking();
    void GetBossRankingResult(const std::string& result);
    void setCanotGet();

private:
    // Hiding the panel stops its routines, the lock's release with them: a closed panel
    // would otherwise say "请不要频繁刷新" for good.
    void on_hide() override { canotGet = false; }
    engine::Routine ReleaseLock();
    bool canotGet = false;
};

}  // namespace game
