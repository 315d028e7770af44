#include "game/meta/spirit_spring.h"

#include <cstdint>
#include <string_view>

#include "engine/platform/clock.h"
#include "engine/platform/preferences.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/network_service.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/core/spirit_energy.h"

namespace game {
namespace {

constexpr std::string_view kExhausted = "灵泉已枯竭，请明日再来";
constexpr std::string_view kRefilling = "灵泉正在汇集";
constexpr std::int64_t kRefillSeconds = 60;

std::string fragrant(int drinks) {
    return "灵泉散发着香气（" + std::to_string(drinks) + "/5）";
}

std::int64_t seconds_of_day(const engine::LocalDateTime& t) {
    return t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

int spring_reward(int night_level) {
    const float pay = static_cast<float>(night_level * 100 + 200) * 1.5f;
    return static_cast<int>(pay);
}

void QDPanelController::set_status(std::string text) {
    if (isQDResetText) isQDResetText->set_text(std::move(text));
}

void QDPanelController::on_show() {
    isQDReset = false;
    GameContext& context = GameContext::of(world());
    if (NetworkService* service = NetworkService::networkService) {
        engine::Ref<QDPanelController> self(*this);
        service->getNetWorkDate([self](const std::string& a) {
            if (self) self->continueQD(a);
        });
    } else {
        context.log().error("QDPanel: no date service on this screen; the daily count stays");
    }
    const engine::Preferences& prefs = context.preferences();
    const int drinks = saved_daily_count(prefs, keys::kQDNums);
    set_status(drinks < kDailyDraws ? fragrant(drinks) : std::string(kExhausted));
    gettableLQ = spring_reward(saved_night_level(prefs));
    if (gettableLQText)
        gettableLQText->set_text("当前饮用可获取" + std::to_string(gettableLQ) + "灵气");
}

void QDPanelController::continueQD(const std::string& a) {
    GameContext& context = GameContext::of(world());
    context.log().info("continueQD: " + a);
    networkDate = a;
    engine::Preferences& prefs = context.preferences();
    // The new date and the reset count are saved together: a kill between would keep
    // yesterday's count for the whole of today.
    engine::PreferencesBatch day(prefs);
    // check_new_day also follows a date moved back, so the count is never locked for days.
    if (check_new_day(prefs, keys::kNetWorkDate, networkDate)) {
        set_status(fragrant(0));
        prefs.set_int(keys::kQDNums, 0);
        isQDReset = true;
    }
}

void QDPanelController::on_frame() {
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    if (saved_daily_count(prefs, keys::kQDNums) >= kDailyDraws || isQDReset) return;
    const engine::LocalDateTime now = GameContext::of(world()).services().clock.now();
    const auto last = parse_time_of_day(prefs.get_string(keys::kLocalTime), now);
    if (last) {
        const std::int64_t d = seconds_of_day(now) - seconds_of_day(*last);
        if (d >= kRefillSeconds) {
            set_status(fragrant(saved_daily_count(prefs, keys::kQDNums)));
            isQDReset = true;
            return;
        }
        // Minutes and seconds of d, each with its sign.
        const std::int64_t mm = d / 60;
        const std::int64_t ss = d % 60;
        if ((mm == 0 || mm == -1) && ss >= 0) {
            set_status("灵泉正在汇集,可以先去屠魔哦（" + std::to_string(-mm) + ":" +
                       std::to_string(60 - ss) + "）");
            return;
        }
    }
    // The time lies ahead of now (past midnight, a clock set back) or is unreadable.
    prefs.set_string(keys::kLocalTime, to_time_of_day_string(now));
}

void QDPanelController::SingleQD() {
    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    if (saved_daily_count(prefs, keys::kQDNums) >= kDailyDraws) {
        GlobalToolBox::MyToast(world(), kExhausted);
        return;
    }
    if (!isQDReset) {
        GlobalToolBox::MyToast(world(), kRefilling);
        return;
    }
    RewardAdScript::ShowRewardAD(world(), kSpringAd);
}

void QDPanelController::CallBackAfterAD() {
    GameContext& context = GameContext::of(world());
    engine::Preferences& prefs = context.preferences();
    // The reward, the count and the minute's start are saved together, so no kill can pay a
    // drink that is not counted or start no wait.
    engine::PreferencesBatch drink(prefs);
    add_spirit_energy(prefs, gettableLQ);
    const int drinks = saved_daily_count(prefs, keys::kQDNums) + 1;
    prefs.set_int(keys::kQDNums, drinks);
    prefs.set_string(keys::kLocalTime, to_time_of_day_string(context.services().clock.now()));
    isQDReset = false;
    GlobalToolBox::MyToast(world(), "获得灵气" + std::to_string(gettableLQ));
    if (drinks >= kDailyDraws) set_status(std::string(kExhausted));
}

}  // namespace game
