#include "engine/sdl/desktop/desktop_log.h"

#include <SDL.h>

#include <climits>

namespace engine {
namespace {

void to_sdl(SDL_LogPriority priority, std::string_view line) {
    // The line is an argument, never the format: it may hold a '%'.
    const int length = line.size() > INT_MAX ? INT_MAX : static_cast<int>(line.size());
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%.*s", length, line.data());
}

}  // namespace

void DesktopLog::info(std::string_view line) {
    stderr_.info(line);
    if (to_sdl_) to_sdl(SDL_LOG_PRIORITY_INFO, line);
}

void DesktopLog::error(std::string_view line) {
    stderr_.error(line);
    if (to_sdl_) to_sdl(SDL_LOG_PRIORITY_ERROR, line);
}

}  // namespace engine
