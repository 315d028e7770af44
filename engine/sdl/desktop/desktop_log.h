// engine/sdl/desktop: the desktop's log: every line to stderr (StderrLog) and, unless turned
// off, to SDL_Log as well, so whatever SDL's log output is pointed at sees the game too. SDL's
// default output on Linux is stderr as well, so a terminal then shows each line twice. Any
// thread.
#pragma once

#include <string_view>

#include "engine/platform/log.h"

namespace engine {

class DesktopLog final : public Log {
public:
    explicit DesktopLog(bool to_sdl = true) : to_sdl_(to_sdl) {}

    void info(std::string_view line) override;
    void error(std::string_view line) override;

private:
    StderrLog stderr_;
    bool to_sdl_;
};

}  // namespace engine
