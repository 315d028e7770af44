// The card, top to bottom: the title and the balance, the main track (summary, buy button),
// the experience track (summary, buy button), the back button.
#include "game/screens/cultivation_panel_layout.h"

#include <utility>

#include "engine/ui/ui_rect.h"
#include "game/meta/cultivation_panel.h"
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

constexpr Vec2 kCardSize{1000.0f, 1760.0f};
// A price and its effect make a caption of about twenty glyphs: two lines at 40 px.
constexpr Vec2 kBuyButtonSize{900.0f, 150.0f};
constexpr float kCaptionFont = 40.0f;

engine::Button& buy_button(World& w, const char* name, Entity* card, Vec2 at) {
    engine::Button& b = ui_kit::button(w, name, card, at, "", "ui_button_gold");
    b.entity().get<engine::UiRect>()->set_size(kBuyButtonSize);
    b.entity().get<engine::Text>()->set_font_size(kCaptionFont);
    return b;
}

}  // namespace

Entity& build_cultivation_panel(World& w, Entity& canvas, std::function<void()> on_back) {
    Entity* card = nullptr;
    Entity& shown = ui_kit::panel(w, "CultivationPanel", &canvas, card, kCardSize);
    auto& panel = shown.add<LevelUpPanelController>();
    const auto left = engine::TextAlign::Left;

    label(w, "CultivationTitle", card, Vec2{0, -790}, Vec2{900, 90}, "修行", 64.0f, kGold);
    panel.LQText = &label(w, "LQText", card, Vec2{0, -690}, Vec2{900, 70}, "", 48.0f, kGold);

    label(w, "PlayerLevelTitle", card, Vec2{0, -600}, Vec2{900, 60}, "修为", 44.0f, kGold, left);
    // The two blocks keep to their boxes, between their titles and their buttons.
    panel.currentText = &ui_kit::shrink_to_fit(
        label(w, "currentText", card, Vec2{0, -390}, Vec2{900, 340}, "", 44.0f, kInk, left));
    engine::Button& level_up = buy_button(w, "LevelUpButton", card, Vec2{0, -135});
    panel.levelUpButtonText = level_up.entity().get<engine::Text>();

    label(w, "ExpSpeedTitle", card, Vec2{0, 0}, Vec2{900, 60}, "悟性", 44.0f, kGold, left);
    panel.NGText = &ui_kit::shrink_to_fit(
        label(w, "NGText", card, Vec2{0, 150}, Vec2{900, 220}, "", 44.0f, kInk, left));
    engine::Button& exp_up = buy_button(w, "NGUpButton", card, Vec2{0, 355});
    panel.NGUpButtonText = exp_up.entity().get<engine::Text>();

    panel_buttons::bind(level_up, panel, &LevelUpPanelController::LevelUpButtonDown);
    panel_buttons::bind(exp_up, panel, &LevelUpPanelController::GlobalExpSpeedUp);
    panel_buttons::back(w, "CultivationBackButton", card, Vec2{0, 700}, std::move(on_back));
    return shown;
}

}  // namespace game
