#include "engine/platform/log.h"

#include <iostream>

namespace engine {

void StderrLog::info(std::string_view line) { write('I', line); }
void StderrLog::error(std::string_view line) { write('E', line); }

void StderrLog::write(char prefix, std::string_view line) {
    std::lock_guard lock(mutex_);
    // Flush per line: the last lines before a crash are the ones that matter.
    std::cerr << prefix << ' ' << line << std::endl;
}

}  // namespace engine
