// engine/headless: Toasts that remember every text shown, in order, for tests to read.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/toasts.h"

namespace engine {

struct ShownToast {
    std::string text;
    ToastLength length = ToastLength::Short;
    bool operator==(const ShownToast&) const = default;
};

class RecordingToasts final : public Toasts {
public:
    void show(std::string_view text, ToastLength length) override {
        shown_.push_back(ShownToast{std::string(text), length});
    }

    const std::vector<ShownToast>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<ShownToast> shown_;
};

}  // namespace engine
