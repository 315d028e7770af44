// A configured font that cannot be used is logged once and replaced by fontconfig's pick,
// so text never vanishes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/font_locator.h"
#include "engine/sdl/sdl_app.h"
#include "engine/sdl/text_renderer.h"

namespace {

namespace fs = std::filesystem;

// Collects what goes to SDL's log while it lives.
class SdlLogLines {
public:
    // The hook in place is read before it is replaced, so the destructor can put it back.
    SdlLogLines() {
        SDL_LogGetOutputFunction(&old_, &old_data_);
        // SDL keeps this raw pointer as the hook's user data, so the object must stay at one
        // address while installed, hence no copying.
        SDL_LogSetOutputFunction(&SdlLogLines::keep, this);
    }
    ~SdlLogLines() { SDL_LogSetOutputFunction(old_, old_data_); }
    SdlLogLines(const SdlLogLines&) = delete;
    SdlLogLines& operator=(const SdlLogLines&) = delete;

    struct Line {
        SDL_LogPriority priority;
        std::string text;
    };
    std::vector<Line> lines;

private:
    // Static because SDL takes a plain function pointer; the object comes back through the first
    // argument. The category is dropped.
    static void keep(void* self, int, SDL_LogPriority priority, const char* text) {
        static_cast<SdlLogLines*>(self)->lines.push_back(Line{priority, text});
    }
    SDL_LogOutputFunction old_ = nullptr;
    void* old_data_ = nullptr;
};

class FontLocator : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty setting names no font, so the answer is the pick that the other cases are
        // compared with.
        fallback = engine::locate_cjk_font("");
        if (fallback.empty()) GTEST_SKIP() << "fontconfig finds no Chinese font here";
        dir = fs::temp_directory_path() / ("vantorel_fonts_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // TearDown also runs after a skip, when dir is still empty. Symlinks are removed without
        // being followed, so the real font behind mine.ttf survives.
        fs::remove_all(dir, ec);
    }
    std::string write(const char* name, const std::string& bytes) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    std::string fallback;
    fs::path dir;
};

TEST_F(FontLocator, UnusableFileIsLoggedOnceAndFontconfigsFontUsed) {
    // A usable font under a second path shows that the configured path itself is returned, not the
    // fallback.
    fs::create_symlink(fallback, dir / "mine.ttf");
    struct Case {
        std::string configured;
        std::string expect;  // the font chosen
        bool logged;
    };
    // The cut.ttf bytes need their explicit length of 6: read as a C string they would end at the
    // leading zero, leaving an empty file.
    const Case cases[] = {
        {"", fallback, false},
        {(dir / "mine.ttf").string(), (dir / "mine.ttf").string(), false},
        {write("notes.ttf", "these are notes, not glyphs\n"), fallback, true},
        {write("empty.ttf", ""), fallback, true},
        {write("cut.ttf", std::string("\x00\x01\x00\x00\x00\x0c", 6)), fallback, true},
        {(dir / "missing.ttf").string(), fallback, true},
        {dir.string(), fallback, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        // A fresh collector for each case, so the count below covers one call.
        SdlLogLines log;
        EXPECT_EQ(engine::locate_cjk_font(c.configured), c.expect);
        if (!c.logged) {
            // The streamed message is evaluated only on failure, when front() has a line to give.
            EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].priority, SDL_LOG_PRIORITY_ERROR);
        EXPECT_NE(log.lines[0].text.find("'" + c.configured + "'"), std::string::npos)
            << log.lines[0].text;
    }
}

// The whole way a setting reaches the window: text is still drawn with fontconfig's font.
TEST_F(FontLocator, WindowWithANonFontSettingStillDrawsText) {
    const std::string bad = write("readme.ttf", "not a font");
    engine::SdlOptions o;
    o.renderer = "software";
    o.pace = false;
    o.width = 270;
    o.height = 480;
    o.font_path = bad;
    // Declared before the app, so it catches what the constructor logs and outlives the app.
    SdlLogLines log;
    engine::SdlApp app(o);
    ASSERT_TRUE(app.ok()) << app.error() << " (is a display set? scripts/test starts Xvfb)";
    app.use_font(bad);
    EXPECT_EQ(app.font_path(), fallback);
    EXPECT_GT(app.text().measure("修仙", 40).x, 40.0f);
    // Holds a count, not an iterator; lines that don't name the bad path are ignored.
    auto naming_it = std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& line) {
        return line.text.find("'" + bad + "'") != std::string::npos;
    });
    EXPECT_EQ(naming_it, 2);  // once for the options, once for use_font
}

}  // namespace
