#include "engine/ui/input_field.h"

#include "engine/core/utf8.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

bool control(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Appends the well-formed, printable code points of `in` while `out` holds fewer than
// `limit` (0: no limit), so the stored text is always clean. Returns how many were added.
std::size_t append_clean(std::string& out, std::string_view in, std::size_t limit) {
    std::size_t have = utf8::length(out);
    std::size_t added = 0;
    for (std::size_t i = 0; i < in.size() && (limit == 0 || have < limit);) {
        const std::size_t at = i;
        const char32_t cp = utf8::next(in, i);
        // A malformed byte decodes as the replacement character one byte long.
        const bool malformed = cp == utf8::kReplacement && i - at == 1;
        if (malformed || control(cp)) continue;
        out.append(in.substr(at, i - at));
        ++have;
        ++added;
    }
    return added;
}

}  // namespace

InputField::InputField(const InputField& other)
    : Cloneable(other),
      text_(other.text_),
      placeholder_(other.placeholder_),
      limit_(other.limit_) {}

void InputField::set_text(std::string_view text) {
    std::string cleaned;
    append_clean(cleaned, text, limit_);
    if (cleaned == text_) return;
    text_ = std::move(cleaned);
    notify_changed();
}

void InputField::set_character_limit(std::size_t code_points) {
    limit_ = code_points;
    if (limit_ == 0 || utf8::length(text_) <= limit_) return;
    std::string cut;
    append_clean(cut, text_, limit_);
    text_ = std::move(cut);
    notify_changed();
}

void InputField::type(std::string_view text) {
    if (append_clean(text_, text, limit_) > 0) notify_changed();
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
