// engine/platform: log sink.
// Lines are single events without a trailing newline; the sink adds its own framing.
// Never pass secrets (ad key, ad ids) through a log.
#pragma once

#include <mutex>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

// Writes "I <line>" / "E <line>" to std::cerr. Safe to call from any thread: a line is
// never interleaved with another.
class StderrLog final : public Log {
public:
    void info(std::string_view line) override;
    void error(std::string_view line) override;

private:
    void write(char prefix, std::string_view line);
    std::mutex mutex_;
};

}  // namespace engine
