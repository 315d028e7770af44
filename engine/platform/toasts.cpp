/*
 * Shows queued messages one at a time in push order, dropping each once its duration has passed
 * and carrying leftover time to the next.
 */
#include "engine/platform/toasts.h"

#include <utility>

namespace engine {

RealSeconds toast_duration(ToastLength length) {
    return length == ToastLength::Long ? kLongToastDuration : kShortToastDuration;
}

void ToastQueue::push(std::string text, ToastLength length) {
    queue_.push_back(Entry{std::move(text), toast_duration(length).value});
}

void ToastQueue::advance(RealSeconds dt) {
    if (dt.value <= 0.0f) return;
    elapsed_ += dt.value;
    // With durations 2 and 3, one step of 2.5 drops the first and leaves the second 0.5 in.
    while (!queue_.empty() && elapsed_ >= queue_.front().duration) {
        elapsed_ -= queue_.front().duration;
        queue_.pop_front();
    }
    // An empty queue must not bank time for the next toast.
    if (queue_.empty()) elapsed_ = 0.0;
}

std::optional<std::string_view> ToastQueue::current() const {
    if (queue_.empty()) return std::nullopt;
    // The view points into the front entry, so it dangles once advance() pops it.
    return std::string_view(queue_.front().text);
}

RealSeconds ToastQueue::current_elapsed() const {
    return RealSeconds{queue_.empty() ? 0.0f : static_cast<float>(elapsed_)};
}

}  // namespace engine
