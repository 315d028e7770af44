// engine/platform: Preferences kept in one JSON file (format: docs/preferences.md).
// Every change is on disk when the call returns (atomic replace). A corrupt file is moved
// aside to "<name>.corrupt-<stamp>" with one logged error and the store starts empty; a failed
// save logs one error and keeps the change in memory, to be written with the next change.
// Values never reach the log. Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "engine/platform/preference_map.h"
#include "engine/platform/preferences.h"

namespace engine {

class Clock;
class Log;

// Saved progress is a few hundred bytes; a larger file is taken as corrupt and not read on.
inline constexpr std::size_t kMaxPreferencesFileBytes = std::size_t{1} << 20;

class FilePreferences final : public Preferences {
public:
    // Reads path now; a missing file is an empty store. clock stamps a corrupt file's new name.
    FilePreferences(std::filesystem::path path, Log& log, Clock& clock);

    std::int32_t get_int(std::string_view key) const override;
    std::string get_string(std::string_view key) const override;
    bool has(std::string_view key) const override;

    void set_int(std::string_view key, std::int32_t value) override;
    void set_string(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;
    void clear() override;

    const std::filesystem::path& path() const { return path_; }
    // Error of the most recent save; empty once a save succeeds.
    std::error_code last_save_error() const { return last_save_error_; }

private:
    void on_batch_end() override { save_if(false); }
    void load(Clock& clock);
    void move_aside(const std::string& why, Clock& clock);
    // Saves when changed, or when an earlier save failed and the disk is behind; inside a
    // batch only marks the disk behind.
    void save_if(bool changed);

    std::filesystem::path path_;
    Log& log_;
    PreferenceMap map_;
    bool disk_behind_ = false;
    std::error_code last_save_error_;
};

}  // namespace engine
