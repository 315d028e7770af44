// engine/ui: routes the frame's pointer events and typing to the widgets.
// Each frame step (which runs at any time scale, so menus work while the game is paused):
// lays out shown grids, then handles pointer events in order, then feeds the focused input
// field. Down presses the topmost widget under the point: the one drawn last, i.e. later
// canvases over earlier ones, later siblings over earlier ones, children over their parent.
// Only accepting widgets count (see Selectable::accepts_pointer); a visible blocking Image
// above them swallows the press. Up inside the same widget clicks it. Several pointers may
// press at once; a pointer that goes Down again without an Up drops its old press.
// Keys work too: Tab / Shift+Tab and the arrows move a highlight among the widgets a press
// could reach now (those not under a blocking backdrop), and Enter clicks the highlighted one
// (when no text field is being edited). A pointer press ends the keyboard highlight.
// It must outlive the World's entities (they unregister from it when hidden).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/input.h"
#include "engine/scene/world.h"
#include "engine/ui/fit_text.h"

namespace engine {

class Canvas;
class Entity;
class GridLayout;
class InputField;
class Selectable;

class UiSystem final : public System {
public:
    UiSystem() = default;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void frame_step(World& world) override;
    void screen_cleared(World& world) override;

    // The topmost accepting widget's entity under a canvas point, or nullptr.
    Entity* hit_test(Vec2 canvas) const;
    Selectable* widget_at(Vec2 canvas) const;

    // Moves the focus; the field that loses it ends its edit. nullptr just unfocuses. A
    // field that does not accept pointers is refused (false).
    bool focus(InputField* field);
    InputField* focused() const { return focused_; }

    // Lays out every grid on the shown canvases, parents before children, then fits every
    // FitText of the World, shown or not, to its text at the player's text size.
    void layout();
    // Grids of this World shown now. While there are none, the frame step skips its layout
    // walk over the canvases (a battle's canvas holds thousands of damage numbers).
    std::size_t grid_count() const { return shown_grids_; }

    // On a screen whose arrow keys steer (a battle), they move the highlight only while the
    // game is paused (a menu or an offer open); Tab always does. Cleared with the screen.
    void set_arrows_steer(bool on) { arrows_steer_ = on; }

    // The widget the keys would click, or nullptr.
    Selectable* highlighted() const { return highlighted_; }
    // The widgets a press could reach now, in reading order (top to bottom, left to right).
    std::vector<Selectable*> reachable() const;

    // Shown canvases, bottom to top.
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // The player's text size, a factor on every text's font size when drawn (1 = as laid out).
    // Kept across screens.
    float text_scale() const { return text_scale_; }
    void set_text_scale(float s) { text_scale_ = s > 0.0f ? s : 1.0f; }
    // How the backend lays text out, for FitText (none headless: boxes stay as built).
    void set_text_measure(TextMeasure m) { measure_ = std::move(m); }
    const TextMeasure& text_measure() const { return measure_; }

private:
    friend class Canvas;
    friend class FitText;
    friend class GridLayout;
    friend class Selectable;

    struct Press {
        int pointer;
        Selectable* widget;
    };

    void add(Canvas& c);
    void remove(Canvas& c);
    void sort_canvases();
    // Drops its presses and focus; called when a widget stops accepting pointers.
    void forget(Selectable& s);
    void pointer_down(const PointerEvent& e);
    void pointer_up(const PointerEvent& e);
    void cancel_press(int pointer);
    void feed_typing(const Input& input);
    void feed_keys(const Input& input, bool arrows);

    std::vector<Canvas*> canvases_;
    std::vector<Press> presses_;
    InputField* focused_ = nullptr;
    Selectable* highlighted_ = nullptr;
    float text_scale_ = 1.0f;
    TextMeasure measure_;
    std::vector<FitText*> fits_;  // every created one
    bool arrows_steer_ = false;
    std::uint64_t shown_counter_ = 0;
    std::size_t shown_grids_ = 0;
};

}  // namespace engine
