/*
 * Keeps preferences in memory and mirrors them to one file. The constructor loads the file once;
 * from then on reads are answered from map_ alone. Each mutator changes map_ first and hands the
 * result to save_if, which rewrites the whole file, or inside a batch leaves that to on_batch_end.
 * disk_behind_ links these paths: it records that map_ holds something the file does not.
 */
#include "engine/platform/file_preferences.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/atomic_file.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"

namespace engine {

FilePreferences::FilePreferences(std::filesystem::path path, Log& log, Clock& clock)
    : path_(std::move(path)), log_(log) {
    // Called from the body, when all members are initialised, since load fills map_ and may log.
    // The clock is used only here and is not kept.
    load(clock);
}

void FilePreferences::load(Clock& clock) {
    std::error_code ec;
    // ec separates three outcomes: too large counts as corrupt, absent is a silent empty store,
    // and other errors are logged with the file left in place.
    std::optional<std::string> text = read_file(path_, ec, kMaxPreferencesFileBytes);
    if (!text && ec == std::errc::file_too_large) {
        move_aside("larger than 1 MiB", clock);
        return;
    }
    if (!text) {
        if (ec != std::errc::no_such_file_or_directory) {
            // Unreadable is not corrupt: leave the file alone, it may be fine next launch.
            log_.error("preferences: cannot read " + path_.string() + " (" + ec.message() +
                       "); starting from defaults");
        }
        return;
    }
    std::string why;
    std::vector<std::string> unreadable;
    std::optional<PreferenceMap> decoded = decode_preferences(*text, why, &unreadable);
    if (!decoded) {
        move_aside(why, clock);
        return;
    }
    map_ = std::move(*decoded);
    // The rest of the file is good: only these keys read as absent, and the next save
    // leaves them out.
    for (const std::string& key : unreadable) {
        log_.error("preferences: \"" + key + "\" in " + path_.string() +
                   " is neither a 32-bit integer nor a string; read as absent");
    }
}

void FilePreferences::move_aside(const std::string& why, Clock& clock) {
    // The first file in a given second gets the plain stamp, such as ".corrupt-20240229-235907";
    // the next one gets the same name with "-2" appended.
    const std::string base = path_.string() + ".corrupt-" + to_file_stamp(clock.now());
    std::filesystem::path target = base;
    std::error_code ec;
    // Two corruptions within a second must not overwrite the first one's evidence.
    for (int n = 2; std::filesystem::exists(target, ec) && n < 100; ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, target, ec);
    std::string line = "preferences: " + path_.string() + " is corrupt (" + why + "); ";
    line += ec ? "could not move it aside (" + ec.message() + ")"
               : "moved to " + target.filename().string();
    log_.error(line + "; starting from defaults");
}

std::int32_t FilePreferences::get_int(std::string_view key) const {
    return map_.get_int(key);
}

std::string FilePreferences::get_string(std::string_view key) const {
    return map_.get_string(key);
}

bool FilePreferences::has(std::string_view key) const {
    return map_.has(key);
}

void FilePreferences::set_int(std::string_view key, std::int32_t value) {
    save_if(map_.set_int(key, value));
}

void FilePreferences::set_string(std::string_view key, std::string_view value) {
    save_if(map_.set_string(key, value));
}

void FilePreferences::remove(std::string_view key) {
    save_if(map_.remove(key));
}

void FilePreferences::clear() {
    save_if(map_.clear());
}

void FilePreferences::save_if(bool changed) {
    // A call that changes nothing still writes if the disk is behind. on_batch_end relies on this:
    // it passes false, so a batch without changes costs no write.
    if (!changed && !disk_behind_) return;
    if (in_batch()) {
        disk_behind_ = true;
        return;
    }
    last_save_error_ = write_file_atomic(path_, encode_preferences(map_));
    // A failed save leaves the flag set, so the next call retries with the whole map, not just the
    // latest change.
    disk_behind_ = static_cast<bool>(last_save_error_);
    if (last_save_error_) {
        log_.error("preferences: cannot save " + path_.string() + " (" +
                   last_save_error_.message() + "); the change is kept in memory only");
    }
}

}  // namespace engine
