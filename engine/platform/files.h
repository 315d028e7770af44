// engine/platform: the persistent data directory, whole files of text.
// Names are plain file names inside the data directory; anything that could reach outside
// it (separators, "..", absolute or drive names) is refused with a logged line and never
// touches the disk. Writes are atomic: a reader sees the old text or the new, never a mix.
// Every failure is logged once by the implementation; callers only decide what to do next.
// Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

class Log;

// No file Files keeps is larger: longer texts are refused on write, longer files on read, so a
// name that leads to a file without an end (a link to /dev/zero) cannot take all memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// True for a name Files accepts: not empty, not ".", no '/', '\\', ':' or NUL, no "..".
bool is_valid_file_name(std::string_view name);

class Files {
public:
    explicit Files(Log& log) : log_(log) {}
    virtual ~Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // nullopt when the file is absent (not logged), unreadable, larger than kMaxFileBytes or
    // the name is refused.
    std::optional<std::string> read_text(std::string_view name);
    // Empty error_code on success; std::errc::invalid_argument for a refused name,
    // std::errc::file_too_large for a text larger than kMaxFileBytes (nothing is written).
    std::error_code write_text(std::string_view name, std::string_view text);
    bool exists(std::string_view name);
    // True if a file was removed; false when there was none, or on refusal or failure.
    bool remove(std::string_view name);

protected:
    Log& log() { return log_; }

private:
    virtual std::optional<std::string> do_read(const std::string& name) = 0;
    virtual std::error_code do_write(const std::string& name, std::string_view text) = 0;
    virtual bool do_exists(const std::string& name) = 0;
    virtual bool do_remove(const std::string& name) = 0;

    bool accept(std::string_view name, const char* operation);

    Log& log_;
};

// Files in a real directory, created if missing.
class DirectoryFiles final : public Files {
public:
    DirectoryFiles(std::filesystem::path directory, Log& log);

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::optional<std::string> do_read(const std::string& name) override;
    std::error_code do_write(const std::string& name, std::string_view text) override;
    bool do_exists(const std::string& name) override;
    bool do_remove(const std::string& name) override;

    std::filesystem::path directory_;
};

}  // namespace engine
