/*
 * Keeps named texts in a map, where a missing name reads as nullopt and so differs from an empty
 * text.
 */
#include "engine/headless/memory_files.h"

#include "engine/platform/log.h"

namespace engine {

std::optional<std::string> MemoryFiles::do_read(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::error_code MemoryFiles::do_write(const std::string& name, std::string_view text) {
    if (fail_writes_) {
        std::error_code ec = std::make_error_code(std::errc::io_error);
        log().error("files: cannot write " + name + " (" + ec.message() + ")");
        return ec;
    }
    // Replaces the whole text, or adds the name if it is new.
    files_[name] = std::string(text);
    return {};
}

}  // namespace engine
