/*
 * Builds text labels and images, which share no state, and keeps an image's fill amount in range.
 */
#include "engine/ui/widgets.h"

#include <algorithm>

namespace engine {

Text::Text() {
    skip_frame_steps();
    skip_physics_steps();
}

Text::Text(std::string text, float font_size) : Text() {
    text_ = std::move(text);
    font_size_ = font_size;
}

Image::Image() {
    skip_frame_steps();
    skip_physics_steps();
}

Image::Image(std::string sprite) : Image() {
    sprite_ = std::move(sprite);
}

void Image::set_fill_amount(float f) {
    // NaN fails the comparison and so takes the 0 branch.
    fill_amount_ = f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
}

}  // namespace engine
