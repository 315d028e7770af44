// engine/ui: single-line UTF-8 text entry.
// A click focuses it (through the UiSystem); while focused it takes the frame's typed text,
// backspaces (each erases one whole code point) and enter. Enter, or a press anywhere else,
// ends the edit: the field loses focus and tells its end-edit listeners the final text.
// Losing focus by being hidden or destroyed ends it silently. Malformed UTF-8 and control
// characters are dropped; the character limit counts code points.
// Limitations: no caret or selection, edits happen at the end; a frame's text is applied
// before its backspaces, since the input only reports totals.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/listeners.h"
#include "engine/ui/selectable.h"

namespace engine {

class InputField : public Cloneable<InputField, Selectable> {
public:
    using TextListeners = Listeners<const std::string&>;

    InputField() = default;
    InputField(const InputField& other);

    const std::string& text() const { return text_; }
    // Cleaned and cut to the limit; change listeners hear about a real change.
    void set_text(std::string_view text);

    const std::string& placeholder() const { return placeholder_; }
    void set_placeholder(std::string text) { placeholder_ = std::move(text); }
    // The placeholder shows while the text is empty.
    bool showing_placeholder() const { return text_.empty(); }

    // Code points; 0 means no limit. Lowering it cuts the current text.
    std::size_t character_limit() const { return limit_; }
    void set_character_limit(std::size_t code_points);

    bool focused() const { return focused_; }

    ListenerId on_change(std::function<void(const std::string&)> fn) {
        return changed_.add(std::move(fn));
    }
    ListenerId on_end_edit(std::function<void(const std::string&)> fn) {
        return end_edit_.add(std::move(fn));
    }
    TextListeners& change_listeners() { return changed_; }
    TextListeners& end_edit_listeners() { return end_edit_; }

    // What the keyboard does while focused (the UiSystem calls these).
    void type(std::string_view text);
    void backspace();

private:
    friend class UiSystem;
    void clicked() override;
    void notify_changed();

    std::string text_;
    std::string placeholder_;
    std::size_t limit_ = 0;
    bool focused_ = false;  // bookkeeping, never copied
    TextListeners changed_;
    TextListeners end_edit_;
};

}  // namespace engine
