/*
 * Guards a flat directory of text files. The public methods of Files check the name, and for
 * writes the size, before calling the private do_ methods, so an implementation receives only
 * plain file names. DirectoryFiles implements these on a real directory, using the atomic write
 * and bounded read helpers, and turns their error codes into log lines.
 */
#include "engine/platform/files.h"

#include <utility>

#include "engine/platform/atomic_file.h"
#include "engine/platform/log.h"

namespace engine {

// Names are refused, not repaired. The explicit length 4 below keeps the NUL in the searched set;
// without it the literal would end there.
bool is_valid_file_name(std::string_view name) {
    if (name.empty() || name == ".") return false;
    // Matches ".." anywhere, so a harmless-looking "a..b" is refused too.
    if (name.find("..") != std::string_view::npos) return false;
    // ':' would make a drive-relative path on Windows; NUL would cut the name short.
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool Files::accept(std::string_view name, const char* operation) {
    if (is_valid_file_name(name)) return true;
    log_.error(std::string("files: refused to ") + operation + " \"" + std::string(name) +
               "\": not a plain file name");
    return false;
}

std::optional<std::string> Files::read_text(std::string_view name) {
    if (!accept(name, "read")) return std::nullopt;
    return do_read(std::string(name));
}

std::error_code Files::write_text(std::string_view name, std::string_view text) {
    if (!accept(name, "write")) return std::make_error_code(std::errc::invalid_argument);
    // The same limit applies in do_read, so a text accepted here can be read back; exactly 16 MiB
    // passes both.
    if (text.size() > kMaxFileBytes) {
        log_.error("files: refused to write " + std::string(name) + ": larger than 16 MiB");
        return std::make_error_code(std::errc::file_too_large);
    }
    return do_write(std::string(name), text);
}

bool Files::exists(std::string_view name) {
    if (!accept(name, "look for")) return false;
    return do_exists(std::string(name));
}

bool Files::remove(std::string_view name) {
    if (!accept(name, "remove")) return false;
    return do_remove(std::string(name));
}

DirectoryFiles::DirectoryFiles(std::filesystem::path directory, Log& log)
    : Files(log), directory_(std::move(directory)) {
    std::error_code ec;
    // The error_code overload does not throw for a file system error, so the object is still
    // constructed and later operations report their own errors.
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        // this-> is needed because the parameter log hides the member function of that name.
        this->log().error("files: cannot create data directory " + directory_.string() + " (" +
                          ec.message() + ")");
    }
}

std::optional<std::string> DirectoryFiles::do_read(const std::string& name) {
    std::error_code ec;
    auto text = read_file(directory_ / name, ec, kMaxFileBytes);
    // An absent file matches neither branch and stays silent, as it is an ordinary answer for a
    // first read.
    if (!text && ec == std::errc::file_too_large) {
        log().error("files: refused to read " + name + ": larger than 16 MiB");
    } else if (!text && ec != std::errc::no_such_file_or_directory) {
        log().error("files: cannot read " + name + " (" + ec.message() + ")");
    }
    return text;
}

std::error_code DirectoryFiles::do_write(const std::string& name, std::string_view text) {
    std::error_code ec = write_file_atomic(directory_ / name, text);
    if (ec) log().error("files: cannot write " + name + " (" + ec.message() + ")");
    return ec;
}

bool DirectoryFiles::do_exists(const std::string& name) {
    std::error_code ec;
    // A directory of that name counts as absent, and so does a path whose status cannot be read.
    return std::filesystem::is_regular_file(directory_ / name, ec);
}

bool DirectoryFiles::do_remove(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path path = directory_ / name;
    // std::filesystem::remove would also delete an empty directory, so anything but a regular file
    // stops here.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    bool removed = std::filesystem::remove(path, ec);
    if (ec) log().error("files: cannot remove " + name + " (" + ec.message() + ")");
    return removed;
}

}  // namespace engine
