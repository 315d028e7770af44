// engine/sdl: finds a font file that can show Chinese text.
#pragma once

#include <string>

namespace engine {

// The configured path when it names a readable file; otherwise what fontconfig picks for
// simplified Chinese sans-serif text; "" when nothing is found.
std::string locate_cjk_font(const std::string& configured_path);

}  // namespace engine
