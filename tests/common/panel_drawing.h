// A panel drawn under a real (virtual) display: the shipped pictures loaded into the app, the
// text renderer's count of glyphs the font lacks without the line breaks it also counts, and
// the magenta a missing picture draws as, counted in a saved screenshot.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/sdl/sdl_app.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "game/content/battle_content.h"

namespace test {

// Loads content/sprites.json into the app; false (and a failed test) when it does not parse.
inline bool add_shipped_sprites(engine::SdlApp& app) {
    std::ifstream in(game::default_content_dir() + "/sprites.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto art = engine::parse_sprite_file(text.str(), error);
    EXPECT_TRUE(art) << error;
    if (!art) return false;
    app.sprites().add(std::move(*art));
    return true;
}

// The text renderer counts a line break as a glyph the font lacks, once per pixel size: counts
// them first, at every size a panel could use, and returns that count to subtract.
inline std::size_t count_line_breaks(engine::SdlApp& app) {
    for (int px = 8; px <= 96; ++px) app.text().measure("\n", px);
    return app.text().missing_glyphs();
}

// Pixels of pure magenta in the PNG at path; -1 when it cannot be read.
// Where a drawing test writes `shot`: a name of this process's own, since ctest runs a test
// alone and inside its binary's shuffled run at the same time. keep_shot() then puts it under
// `shot` for a look.
inline std::string own_shot(const std::string& shot) {
    return shot + "." + std::to_string(::getpid()) + ".png";
}
inline void keep_shot(const std::string& shot) {
    std::error_code ec;
    std::filesystem::rename(own_shot(shot), shot, ec);  // atomic: a reader sees one or the other
}

inline int magenta_pixels(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return -1;
    int magenta = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            magenta += (p & 0xFFFFFFu) == 0xFF00FFu;
        }
    }
    SDL_FreeSurface(s);
    return magenta;
}

}  // namespace test
