// game/screens: the pieces every screen's layout is made of - a rect, a label, a button, a
// hidden panel (a dimmed backdrop that swallows presses, and a framed card), a fill bar - and
// the palette they are drawn in, so all screens look alike and read on a phone.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"

namespace game::ui_kit {

inline constexpr engine::Color kInk{0.96f, 0.93f, 0.86f, 1.0f};
// Dark on the gold cards and buttons (about 5 : 1 against them).
inline constexpr engine::Color kCardInk{0.36f, 0.22f, 0.05f, 1.0f};
inline constexpr engine::Color kGold{0.96f, 0.77f, 0.26f, 1.0f};
inline constexpr engine::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};

// Every label and button follows its text at the player's text size (engine/ui/fit_text.h):
// a label's box grows, a button's caption shrinks first (a button keeps its size while it can),
// as do texts on a small chip or in a list whose lines must stay in their box.

// An entity with a rect of `size` at `at` (from its parent rect's centre).
engine::Entity& node(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                     engine::Vec2 size);
engine::Text& label(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                    engine::Vec2 size, std::string text, float font, engine::Color c = kInk,
                    engine::TextAlign align = engine::TextAlign::Centre);
// Kept clear at each end of a button's caption, inside its rounded rim.
inline constexpr float kCaptionPadding = 28.0f;

// Its font steps down (to the 40 px floor) before its box grows.
engine::Text& shrink_to_fit(engine::Text& t);
// A 420 x 130 button drawn with `sprite`, its text at 48 px.
engine::Button& button(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                       std::string text, const char* sprite = "ui_button");
// Marks the root of every panel (its dimmed backdrop), so tools find each panel and tell
// which widgets open together. Does nothing at run time.
class PanelRoot : public engine::Cloneable<PanelRoot> {
public:
    PanelRoot() {
        skip_frame_steps();
        skip_physics_steps();
    }
};

// A hidden full-screen panel; `card` is set to its framed card of `card_size`.
engine::Entity& panel(engine::World& w, const char* name, engine::Entity* parent,
                      engine::Entity*& card, engine::Vec2 card_size);
// A bar `name` on a back; `fill_image` is set to its horizontally filled image.
engine::Entity& bar(engine::World& w, const char* name, engine::Entity* parent, engine::Vec2 at,
                    engine::Vec2 size, const char* fill, engine::Image*& fill_image);

}  // namespace game::ui_kit
