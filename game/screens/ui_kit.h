// game/screens: the few pieces every screen's layout is made of - a rect, a label, a button,
// a hidden modal panel - and the colours they share, so panels built in different files look
// like one game.
// Dependencies: engine scene and ui.
// Limitations: positions and sizes are reference-canvas pixels (1080 x 1920), relative to the
// parent's rect as engine/ui/ui_rect.h says.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"

namespace game::ui_kit {

inline constexpr engine::Color kInk{0.96f, 0.93f, 0.86f, 1.0f};
inline constexpr engine::Color kGold{0.96f, 0.77f, 0.26f, 1.0f};
inline constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
// Dark ink for text on the gold pictures (about 4.6 : 1 on ui_button_gold).
inline constexpr engine::Color kCardInk{0.36f, 0.22f, 0.05f, 1.0f};
inline constexpr engine::Vec2 kButtonSize{420.0f, 130.0f};

// An entity with a rect.
engine::Entity& node(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                     engine::Vec2 size);

engine::Text& label(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                    engine::Vec2 size, std::string text, float font, engine::Color c = kInk,
                    engine::TextAlign align = engine::TextAlign::Centre);

// A kButtonSize button with its picture and a 48 px caption.
engine::Button& button(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                       std::string text, const char* sprite = "ui_button",
                       engine::Color caption = kInk);

// A hidden full-screen panel: a dimmed backdrop that swallows presses, and a framed card
// (returned through `card`) of `card_size` in its centre.
engine::Entity& panel(engine::World& w, const char* name, engine::Entity* parent,
                      engine::Entity*& card, engine::Vec2 card_size);

}  // namespace game::ui_kit
