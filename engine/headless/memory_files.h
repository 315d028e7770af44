// engine/headless: Files held in memory, with the same name rules and logging as a real
// directory, and a switch that makes writes fail.
#pragma once

#include <map>
#include <string>

#include "engine/platform/files.h"

namespace engine {

class MemoryFiles final : public Files {
public:
    explicit MemoryFiles(Log& log) : Files(log) {}

    // While on, every write fails with an I/O error and leaves the old content.
    void set_fail_writes(bool fail) { fail_writes_ = fail; }
    const std::map<std::string, std::string>& contents() const { return files_; }

private:
    std::optional<std::string> do_read(const std::string& name) override;
    std::error_code do_write(const std::string& name, std::string_view text) override;
    bool do_exists(const std::string& name) override { return files_.count(name) != 0; }
    bool do_remove(const std::string& name) override { return files_.erase(name) != 0; }

    std::map<std::string, std::string> files_;
    bool fail_writes_ = false;
};

}  // namespace engine
