// engine/sdl: finds a font file that can show Chinese text.
#pragma once

#include <string>

namespace engine {

// The configured path when it names a font file; otherwise what fontconfig picks for
// simplified Chinese sans-serif text; "" when nothing is found. A configured path that is
// not a readable font gets one error line on SDL's log, naming it.
std::string locate_cjk_font(const std::string& configured_path);

}  // namespace engine
