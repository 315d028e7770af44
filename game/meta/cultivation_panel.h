// game/meta: the cultivation panel of the main screen, where spirit energy buys permanent levels.
//
// Purpose: LevelUpPanelController sells the two tracks: the main track ("PlayerLevel"), each
// level raising attack, hit points, damage reduction and regeneration in turn by 15 % of their
// value, and the experience track ("GlobalExpSpeedLevel", +2 % experience a level, open from
// the third night cleared, up to level 15). It shows both tracks, the price of their next level
// and the balance each time the panel is shown and after each purchase. The player reads the
// levels at the start of a run (game/player).
// Dependencies: saved progress through saved_values.h and spirit_energy.h; GlobalToolBox
// (stat split, toasts).
// Limitations: the layout (game/screens/cultivation_panel_layout.h) makes the labels and binds
// the buttons. The main track stops at kMaxPlayerLevel, where every read clamps it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "engine/ui/widgets.h"

namespace game {

// Price of the main track's next level from level p, and of the experience track's from e.
int player_level_price(int p);
int exp_speed_level_price(int e);
// The whole percentage a stat of level x adds: ceil(1.15^x x 100) - 100 in single precision.
int cultivation_bonus(int x);

class LevelUpPanelController : public engine::Cloneable<LevelUpPanelController> {
public:
    engine::Ref<engine::Text> currentText;
    engine::Ref<engine::Text> levelUpButtonText;
    engine::Ref<engine::Text> LQText;
    engine::Ref<engine::Text> NGText;
    engine::Ref<engine::Text> NGUpButtonText;

    void LevelUpButtonDown();
    void GlobalExpSpeedUp();
    void showCurrentText();

private:
    void on_show() override;
    // Pays `price` for level + 1 of the track saved under `key`, or toasts that it cannot.
    void buy(std::string_view key, int level, int price);

    std::array<std::string, 4> levelUpButtonTextContent{"攻击", "血量", "减伤", "恢复"};
};

}  // namespace game
