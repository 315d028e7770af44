// engine/ui: widgets that only show something: text labels and images.
// Both draw inside their entity's UiRect.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

enum class TextAlign : std::uint8_t { Left, Centre, Right };

class Text : public Cloneable<Text> {
public:
    static constexpr float kDefaultFontSize = 40.0f;  // reference-canvas pixels

    Text();
    explicit Text(std::string text, float font_size = kDefaultFontSize);

    // UTF-8.
    const std::string& text() const { return text_; }
    void set_text(std::string text) { text_ = std::move(text); }

    float font_size() const { return font_size_; }
    void set_font_size(float px) { font_size_ = px; }

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }

    // A ring of `px` reference pixels around every glyph (0: none), drawn under the glyphs,
    // so light text still reads over light art and dark text over dark.
    Color outline_color() const { return outline_color_; }
    float outline_px() const { return outline_px_; }
    void set_outline(Color c, float px) {
        outline_color_ = c;
        outline_px_ = px < 0.0f ? 0.0f : px;
    }

    TextAlign align() const { return align_; }
    void set_align(TextAlign a) { align_ = a; }
    // Lines from the box's top instead of centred in it: lists and text typed out as it
    // grows keep their first line in place.
    bool top_aligned() const { return top_; }
    void set_top_aligned(bool on) { top_ = on; }

    bool visible() const { return visible_; }
    void set_visible(bool on) { visible_ = on; }

    // Reference pixels kept clear inside the box on the left and right, where the text is
    // laid out and drawn (a button's caption stays off its rounded ends).
    float padding() const { return padding_; }
    void set_padding(float px) { padding_ = px < 0.0f ? 0.0f : px; }
    // The box's width less the padding on both sides.
    float line_width(float box_width) const {
        return box_width > 2.0f * padding_ ? box_width - 2.0f * padding_ : 0.0f;
    }

private:
    std::string text_;
    float font_size_ = kDefaultFontSize;
    Color color_{};
    Color outline_color_{};
    float outline_px_ = 0.0f;
    TextAlign align_ = TextAlign::Centre;
    bool top_ = false;
    bool visible_ = true;
    float padding_ = 0.0f;
};

class Image : public Cloneable<Image> {
public:
    Image();
    explicit Image(std::string sprite);

    const std::string& sprite() const { return sprite_; }
    void set_sprite(std::string sprite) { sprite_ = std::move(sprite); }

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }

    // With fill on, only the left fill_amount of the image is drawn (health bars, timers).
    bool fill_enabled() const { return fill_enabled_; }
    void set_fill_enabled(bool on) { fill_enabled_ = on; }
    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float f);  // clamped to [0, 1]; NaN reads 0

    bool visible() const { return visible_; }
    void set_visible(bool on) { visible_ = on; }

    // A visible blocking image swallows presses on widgets drawn below it (modal backdrops).
    bool blocks_pointer() const { return blocks_pointer_; }
    void set_blocks_pointer(bool on) { blocks_pointer_ = on; }

private:
    std::string sprite_;
    Color color_{};
    float fill_amount_ = 1.0f;
    bool fill_enabled_ = false;
    bool visible_ = true;
    bool blocks_pointer_ = false;
};

}  // namespace engine
