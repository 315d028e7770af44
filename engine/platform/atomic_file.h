// engine/platform: whole-file replacement that survives a crash or power loss.
// After write_file_atomic returns success the new content is on disk and a reader sees
// either the old file or the new one, never a mix. POSIX only (fsync, rename).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// Writes content to a temporary file beside path, fsyncs it, renames it over path and
// fsyncs the directory. On failure the temporary file is removed and path keeps its old
// content, except when only the final directory sync fails: path then already holds the new
// content, but it may not survive a power loss. The file is readable by the owner only.
std::error_code write_file_atomic(const std::filesystem::path& path, std::string_view content);

// True for a name write_file_atomic gives its temporary files: ".<name>.tmp-" and six letters
// or digits.
bool is_atomic_temporary_name(std::string_view name);

// Removes the temporary files that writers killed mid-write left in dir (not its
// subdirectories), and returns how many went. For the start of a process that owns dir: a
// writer still at work in dir would lose its write. A missing dir is no error.
int remove_stray_temporaries(const std::filesystem::path& dir);

// Writes content straight into path, created or emptied: for output a person asked for, which
// may also be a device or a pipe. On failure a regular file it began is removed, so no partial
// file is left; whatever path held before is gone either way.
std::error_code write_file(const std::filesystem::path& path, std::string_view content);

// What read_file takes when the caller names no smaller limit.
inline constexpr std::size_t kReadFileLimit = std::size_t{16} << 20;

// Whole content of a file, or nullopt if it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);
// Same, and tells why: ec is std::errc::no_such_file_or_directory when the file is absent, and
// std::errc::file_too_large when it holds more than max_bytes. Reading stops there, so a path
// that leads to a file without an end (/dev/zero) costs max_bytes of memory, not all of it.
std::optional<std::string> read_file(const std::filesystem::path& path, std::error_code& ec,
                                     std::size_t max_bytes = kReadFileLimit);

}  // namespace engine
