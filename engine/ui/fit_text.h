// engine/ui: a text box that follows its text at the player's text size.
// A box is built for 100 %; at a larger size its text may no longer fit. With a FitText on
// the entity (beside its Text and UiRect) the UiSystem lays the text out with the backend's
// measure and, when it runs past the box as built:
//   Grow    the box grows to the laid-out size, about its centre (a top-aligned text keeps
//           its top edge, so a list's first line stays put); a label wraps to its width, so
//           mostly it gains lines;
//   Shrink  the font steps down until the text fits the box as built, never below `floor`
//           drawn pixels; past the floor the box grows as above.
// It goes back to the box and font as built whenever they fit again. Hidden texts are fitted
// too, so a panel opens already laid out. Without a measure (headless) nothing changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class UiSystem;

// Width and height of a text laid out at a font size (reference pixels, before the player's
// text size, which the measure applies) in max_width (0: on one line).
using TextMeasure = std::function<Vec2(std::string_view text, int px, float max_width)>;

class FitText : public Cloneable<FitText> {
public:
    enum class Mode : unsigned char { Grow, Shrink };
    static constexpr float kFloorPx = 40.0f;

    explicit FitText(Mode mode = Mode::Grow, float floor_px = kFloorPx);
    FitText(const FitText& other);

    Mode mode() const { return mode_; }
    // Before it is first laid out.
    void set_mode(Mode m) { mode_ = m; }

    // Lays the entity's text out at `scale`; the box and font as built are the first ones
    // seen. Re-measures only when the text, the scale or the box as built changed.
    void fit(const TextMeasure& measure, float scale);

private:
    void on_create() override;
    void on_destroy() override;

    Mode mode_;
    float floor_px_;
    UiSystem* ui_ = nullptr;  // the system that lists it, while created
    bool built_ = false;
    Vec2 built_position_{}, built_size_{};
    float built_font_ = 0.0f;
    // What the last fit was for.
    std::string fitted_text_;
    float fitted_scale_ = 0.0f;
};

}  // namespace engine
