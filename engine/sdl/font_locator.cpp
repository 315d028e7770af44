/*
 * Chooses the font file for Chinese text, trying the configured path first and asking fontconfig
 * when that path is empty or unusable. The fontconfig answer is accepted only if its language set
 * includes zh-cn, so the result can be an empty string.
 */
#include "engine/sdl/font_locator.h"

#include <SDL.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace engine {

namespace {

// Whether FreeType, which SDL_ttf draws with, reads a face from the file.
bool is_font_file(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    int faces = 0;
    FcPattern* face =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
    if (!face) return false;
    FcPatternDestroy(face);
    return true;
}

std::string fontconfig_cjk_font() {
    std::string found;
    if (!FcInit()) return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern) return found;
    // Both substitutions must run before FcFontMatch, which expects a pattern already completed by
    // the configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        // fontconfig always answers with something; make sure it covers Chinese.
        bool covers =
            FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual;
        // The string belongs to match, so it is copied into found before match is destroyed.
        if (covers && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::string locate_cjk_font(const std::string& configured_path) {
    if (configured_path.empty()) return fontconfig_cjk_font();
    if (is_font_file(configured_path)) return configured_path;
    // Searched before logging, so that the message can name the font used instead.
    std::string found = fontconfig_cjk_font();
    // Without this line a bad setting only shows as text that is gone.
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                 "font_path '%s' is not a readable font file; using %s", configured_path.c_str(),
                 found.empty() ? "no font" : ("'" + found + "'").c_str());
    return found;
}

}  // namespace engine
