#include "engine/ui/input_field.h"

#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine {

InputField::InputField(const InputField& other)
    : Cloneable(other), text_(other.text_), placeholder_(other.placeholder_), limit_(other.limit_) {}

void InputField::set_text(std::string_view utf8) {
    std::string cleaned;
    utf8::append(cleaned, utf8, limit_);
    if (cleaned == text_) return;
    text_ = std::move(cleaned);
    notify_changed();
}

void InputField::set_character_limit(std::size_t code_points) {
    limit_ = code_points;
    if (limit_ == 0 || utf8::count(text_) <= limit_) return;
    std::string cut;
    utf8::append(cut, text_, limit_);
    text_ = std::move(cut);
    notify_changed();
}

void InputField::type(std::string_view utf8_text) {
    if (utf8::append(text_, utf8_text, limit_) > 0) notify_changed();
}

void InputField::backspace() {
    if (text_.empty()) return;
    utf8::pop_back(text_);
    notify_changed();
}

void InputField::clicked() {
    if (auto* ui = world().system<UiSystem>()) ui->focus(this);
}

void InputField::notify_changed() {
    // A listener may set the text again: hand out a copy.
    const std::string now = text_;
    changed_.notify(now);
}

}  // namespace engine
