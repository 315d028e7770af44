#include "engine/sdl/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace engine {

std::string locate_cjk_font(const std::string& configured_path) {
    std::error_code ec;
    if (!configured_path.empty() && std::filesystem::is_regular_file(configured_path, ec)) {
        return configured_path;
    }
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern) return found;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // fontconfig always answers with something; make sure it covers Chinese.
        bool covers = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) ==
                          FcLangEqual;
        if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace engine
