/*
 * Appends log lines to a vector and searches them, holding one mutex around each access. Readers
 * get copies, so a result stays valid while others log.
 */
#include "engine/headless/recording_log.h"

#include <iostream>

namespace engine {

void RecordingLog::add(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(LogLine{level, std::string(line)});
    // Still under the lock, so echoed lines from two threads do not mix.
    if (echo_) std::cerr << (level == LogLevel::Error ? "E " : "I ") << line << '\n';
}

std::vector<LogLine> RecordingLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> RecordingLog::errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const LogLine& l : lines_) {
        if (l.level == LogLevel::Error) out.push_back(l.text);
    }
    return out;
}

std::size_t RecordingLog::error_count() const {
    // Takes no lock here: errors() does, and a std::mutex must not be locked twice by one thread.
    return errors().size();
}

bool RecordingLog::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const LogLine& l : lines_) {
        if (l.text.find(text) != std::string::npos) return true;
    }
    return false;
}

void RecordingLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
