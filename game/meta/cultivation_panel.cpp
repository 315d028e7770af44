/*
 * Sells permanent levels on two tracks for spirit energy and shows their state. Each button reads
 * the saved level, refuses with a toast at the top level (the experience track also before its
 * night is cleared), and passes level and price to buy(). That checks the balance, writes the
 * payment and the new level, and redraws the labels. The panel keeps no copy of the levels: they
 * are read from the preferences each time.
 */
#include "game/meta/cultivation_panel.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/platform/preferences.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/core/saved_keys.h"
#include "game/core/saved_values.h"
#include "game/core/spirit_energy.h"

namespace game {
namespace {

constexpr std::string_view kNotEnough = "灵气不足";
constexpr std::string_view kExpTrackClosed = "通过前三关后方可修炼";
constexpr std::string_view kExpTrackTop = "已修练至最高层级15层";
constexpr std::string_view kMainTrackTop = "已修练至最高层级400层";
constexpr int kExpTrackNight = 3;

void set(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) label->set_text(std::move(text));
}

}  // namespace

// A level below 0 costs what level 0 does, so no price is ever below the first one.
int player_level_price(int p) {
    // The integer division keeps the price level for four purchases, one round of the four stats:
    // levels 0 to 3 cost 100, 4 to 7 cost 150, and level 9 costs 2 * 50 + 100 = 200.
    return (std::max(p, 0) / 4) * 50 + 100;
}

int exp_speed_level_price(int e) {
    // Grows by 200 a level: 200 from level 0, 3000 from level 14.
    return 200 * std::max(e, 0) + 200;
}

int cultivation_bonus(int x) {
    // The same single-precision power the player applies, the product rounded to a float
    // before the ceiling, so the panel never shows one more than the run gets.
    const float percent = std::pow(1.15f, static_cast<float>(x)) * 100.0f;
    // Rounds up to a whole percent: level 0 gives 0, level 1 gives 15, and level 2 gives 132.25,
    // rounded to 133, so 33.
    return static_cast<int>(std::ceil(percent)) - 100;
}

void LevelUpPanelController::on_show() {
    showCurrentText();
}

void LevelUpPanelController::showCurrentText() {
    const engine::Preferences& prefs = GameContext::of(world()).preferences();
    const int p = saved_player_level(prefs);
    // Splits the track level into one level per stat, in the order attack, hit points, damage
    // reduction, regeneration. The button text uses the same order through p % 4: at level 6 the
    // next purchase raises entry 2, damage reduction. The index relies on p not being negative.
    const auto stats = GlobalToolBox::geDataFromLevel(p);
    set(currentText, "当前修练至第" + std::to_string(p) + "层\n攻击加成" +
                         std::to_string(cultivation_bonus(stats[0])) + "%\n血量加成" +
                         std::to_string(cultivation_bonus(stats[1])) + "%\n减伤加成" +
                         std::to_string(cultivation_bonus(stats[2])) + "%\n恢复加成" +
                         std::to_string(cultivation_bonus(stats[3])) + "%\n");
    set(levelUpButtonText, "下一层需" + std::to_string(player_level_price(p)) +
                               "灵气:" + levelUpButtonTextContent[static_cast<std::size_t>(p % 4)] +
                               "增加当前值的15%");
    const int e = saved_exp_speed_level(prefs);
    set(NGText, "当前修练至第" + std::to_string(e) + "层\n（最高15层）\n当前基础经验加成" +
                    std::to_string(2 * e) + "%");
    set(NGUpButtonText,
        "下一层需" + std::to_string(exp_speed_level_price(e)) + "灵气：经验加成增加2%");
    set(LQText, "灵气：" + std::to_string(saved_spirit_energy(prefs)));
}

void LevelUpPanelController::LevelUpButtonDown() {
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    const int p = saved_player_level(prefs);
    if (p >= kMaxPlayerLevel) {
        GlobalToolBox::MyToast(world(), kMainTrackTop);
        return;
    }
    buy(keys::kPlayerLevel, p, player_level_price(p));
}

void LevelUpPanelController::GlobalExpSpeedUp() {
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    // Checked before the level cap, so a player short of the third night is told about the nights
    // first.
    if (saved_night_level(prefs) < kExpTrackNight) {
        GlobalToolBox::MyToast(world(), kExpTrackClosed);
        return;
    }
    const int e = saved_exp_speed_level(prefs);
    if (e >= kMaxExpSpeedLevel) {
        GlobalToolBox::MyToast(world(), kExpTrackTop);
        return;
    }
    buy(keys::kGlobalExpSpeedLevel, e, exp_speed_level_price(e));
}

void LevelUpPanelController::buy(std::string_view key, int level, int price) {
    engine::Preferences& prefs = GameContext::of(world()).preferences();
    // A balance equal to the price is enough: 100 energy buys a level at 100 and leaves 0.
    if (saved_spirit_energy(prefs) < price) {
        GlobalToolBox::MyToast(world(), kNotEnough);
        return;
    }
    // One save for both: a kill between two would charge for a level never given.
    engine::PreferencesBatch both(prefs);
    add_spirit_energy(prefs, -price);
    prefs.set_int(key, level + 1);
    // Reads the levels and balance back from the preferences, so it has to follow both writes.
    showCurrentText();
}

}  // namespace game
