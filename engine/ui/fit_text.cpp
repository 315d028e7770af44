#include "engine/ui/fit_text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {

FitText::FitText(Mode mode, float floor_px) : mode_(mode), floor_px_(floor_px) {
    skip_frame_steps();
    skip_physics_steps();
}

// A copy is listed once created, by the system of the World it is created in, and takes
// its own box as built.
FitText::FitText(const FitText& other)
    : Cloneable<FitText>(other), mode_(other.mode_), floor_px_(other.floor_px_) {}

void FitText::on_create() {
    if (auto* ui = world().system<UiSystem>()) {
        ui_ = ui;
        ui->fits_.push_back(this);
    }
}

void FitText::on_destroy() {
    if (!ui_) return;
    std::erase(ui_->fits_, this);
    ui_ = nullptr;
}

void FitText::fit(const TextMeasure& measure, float scale) {
    auto* rect = entity().get<UiRect>();
    auto* text = entity().get<Text>();
    if (!rect || !text || !measure) return;
    if (!built_) {
        built_ = true;
        built_position_ = rect->position();
        built_size_ = rect->size();
        built_font_ = text->font_size();
    }
    const auto* field = entity().get<InputField>();
    const std::string& shown =
        field ? (field->showing_placeholder() ? field->placeholder() : field->text())
              : text->text();
    if (shown == fitted_text_ && scale == fitted_scale_) return;
    fitted_text_ = shown;
    fitted_scale_ = scale;

    // Input fields draw on one line; labels wrap to their width inside the padding.
    const float inner = field ? built_size_.x : text->line_width(built_size_.x);
    const float wrap = field ? 0.0f : inner;
    auto fits = [&](Vec2 s) { return s.x <= inner + 0.5f && s.y <= built_size_.y + 0.5f; };
    float font = built_font_;
    Vec2 size = shown.empty() ? Vec2{} : measure(shown, static_cast<int>(font), wrap);
    if (mode_ == Mode::Shrink && !fits(size)) {
        // The smallest font allowed, in reference pixels before the player's size.
        const float least = std::min(built_font_, std::ceil(floor_px_ / scale));
        while (font > least && !fits(size)) {
            font = std::max(least, font - 1.0f);
            size = measure(shown, static_cast<int>(font), wrap);
        }
    }
    text->set_font_size(font);
    const Vec2 grown{std::max(built_size_.x, size.x + (built_size_.x - inner)),
                     std::max(built_size_.y, size.y)};
    Vec2 at = built_position_;
    if (text->top_aligned()) at.y += (grown.y - built_size_.y) * 0.5f;
    rect->set_size(grown);
    rect->set_position(at);
}

}  // namespace engine
