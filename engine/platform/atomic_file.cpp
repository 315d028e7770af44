#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace engine {
namespace {

std::error_code last_error() {
    return {errno, std::system_category()};
}

// Retries on EINTR so a signal arriving mid-write does not turn into a failed save.
std::error_code write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code fsync_directory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    std::error_code ec;
    // Some file systems cannot sync a directory (EINVAL); the rename is as durable as
    // they allow, so that is not a failure.
    if (::fsync(fd) != 0 && errno != EINVAL) ec = last_error();
    ::close(fd);
    return ec;
}

}  // namespace

std::error_code write_file_atomic(const std::filesystem::path& path, std::string_view content) {
    if (path.filename().empty()) return std::make_error_code(std::errc::invalid_argument);
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";

    // Same directory, so the rename cannot cross file systems; mkstemp gives a fresh name
    // even when two writers target the same file.
    std::string temp = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return last_error();

    std::error_code ec = write_all(fd, content);
    if (!ec && ::fsync(fd) != 0) ec = last_error();
    if (::close(fd) != 0 && !ec) ec = last_error();
    if (!ec && ::rename(temp.c_str(), path.c_str()) != 0) ec = last_error();
    if (ec) {
        ::unlink(temp.c_str());
        return ec;
    }
    return fsync_directory(dir);
}

bool is_atomic_temporary_name(std::string_view name) {
    constexpr std::string_view kMark = ".tmp-";
    constexpr std::size_t kSuffix = 6;  // mkostemp's XXXXXX
    if (name.size() < 1 + 1 + kMark.size() + kSuffix || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - kSuffix);
    const bool alnum = std::all_of(tail.begin(), tail.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    // At least one character of the target's name between the dot and the mark.
    return alnum && name.substr(name.size() - kSuffix - kMark.size(), kMark.size()) == kMark;
}

int remove_stray_temporaries(const std::filesystem::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_atomic_temporary_name(it->path().filename().string())) continue;
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        removed += ::unlink(it->path().c_str()) == 0;
    }
    return removed;
}

std::error_code write_file(const std::filesystem::path& path, std::string_view content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return last_error();
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::error_code ec = write_all(fd, content);
    if (::close(fd) != 0 && !ec) ec = last_error();
    if (ec && regular) ::unlink(path.c_str());
    return ec;
}

std::optional<std::string> read_file(const std::filesystem::path& path, std::error_code& ec,
                                     std::size_t max_bytes) {
    ec.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = last_error();
        return std::nullopt;
    }
    std::string content;
    char buffer[16 * 1024];
    for (;;) {
        if (content.size() > max_bytes) {
            ec = std::make_error_code(std::errc::file_too_large);
            ::close(fd);
            return std::nullopt;
        }
        // One byte past the limit is enough to know the file is too long.
        const std::size_t room = max_bytes - content.size();
        ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = last_error();  // EISDIR lands here: open succeeds on a directory
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::error_code ec;
    return read_file(path, ec);
}

}  // namespace engine
