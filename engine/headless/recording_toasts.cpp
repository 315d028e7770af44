/*
 * Copies the texts of the shown toasts into a new list, oldest first.
 */
#include "engine/headless/recording_toasts.h"

namespace engine {

std::vector<std::string> RecordingToasts::texts() const {
    std::vector<std::string> out;
    out.reserve(shown_.size());
    for (const ShownToast& t : shown_) out.push_back(t.text);
    return out;
}

}  // namespace engine
