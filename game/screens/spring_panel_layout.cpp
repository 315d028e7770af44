// The card, top to bottom: the title, the reward, the status line, the drink button, the back
// button.
#include "game/screens/spring_panel_layout.h"

#include <utility>

#include "game/meta/spirit_spring.h"
#include "game/screens/panel_buttons.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::kGold;
using ui_kit::kInk;
using ui_kit::label;

constexpr Vec2 kCardSize{1000.0f, 1000.0f};

}  // namespace

Entity& build_spring_panel(World& w, Entity& canvas, std::function<void()> on_back) {
    Entity* card = nullptr;
    Entity& shown = ui_kit::panel(w, "QDPanel", &canvas, card, kCardSize);
    shown.set_tag("QDPanel");
    auto& spring = shown.add<QDPanelController>();

    label(w, "SpringTitle", card, Vec2{0, -400}, Vec2{900, 90}, "灵泉", 64.0f, kGold);
    spring.gettableLQText =
        &label(w, "gettableLQText", card, Vec2{0, -230}, Vec2{900, 70}, "", 48.0f, kGold);
    // The countdown is the longest status: two lines at 44 px.
    spring.isQDResetText =
        &label(w, "isQDResetText", card, Vec2{0, -70}, Vec2{900, 130}, "", 44.0f, kInk);

    engine::Button& drink =
        ui_kit::button(w, "DrinkButton", card, Vec2{0, 150}, "饮用", "ui_button_gold");
    panel_buttons::bind(drink, spring, &QDPanelController::SingleQD);
    panel_buttons::back(w, "SpringBackButton", card, Vec2{0, 350}, std::move(on_back));
    return shown;
}

}  // namespace game
