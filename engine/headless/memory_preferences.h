// engine/headless: Preferences held in memory only, for tests and the simulator.
#pragma once

#include "engine/platform/preference_map.h"
#include "engine/platform/preferences.h"

namespace engine {

class MemoryPreferences final : public Preferences {
public:
    std::int32_t get_int(std::string_view key) const override { return map_.get_int(key); }
    std::string get_string(std::string_view key) const override { return map_.get_string(key); }
    bool has(std::string_view key) const override { return map_.has(key); }

    void set_int(std::string_view key, std::int32_t value) override { map_.set_int(key, value); }
    void set_string(std::string_view key, std::string_view value) override {
        map_.set_string(key, value);
    }
    void remove(std::string_view key) override { map_.remove(key); }
    void clear() override { map_.clear(); }

    // What a FilePreferences would have written, for tests that check the saved form.
    const PreferenceMap& map() const { return map_; }

private:
    PreferenceMap map_;
};

}  // namespace engine
