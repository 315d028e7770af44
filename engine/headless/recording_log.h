// engine/headless: a Log that keeps every line for tests to read. Safe from any thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/log.h"

namespace engine {

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class RecordingLog final : public Log {
public:
    // echo copies each line to stderr too, for reading a failing test's output.
    explicit RecordingLog(bool echo = false) : echo_(echo) {}

    void info(std::string_view line) override { add(LogLevel::Info, line); }
    void error(std::string_view line) override { add(LogLevel::Error, line); }

    // Snapshots: other threads may be logging meanwhile.
    std::vector<LogLine> lines() const;
    std::vector<std::string> errors() const;
    std::size_t error_count() const;
    // Whether any line (either level) contains text.
    bool contains(std::string_view text) const;
    void clear();

private:
    void add(LogLevel level, std::string_view line);

    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    bool echo_;
};

}  // namespace engine
