/*
 * Opens an SDL window and renderer, then drives a World frame by frame until something clears
 * running_ or the frame limit is reached. The constructor builds the window, renderer, text,
 * sprite cache and painter in that order, and at the first failure fills error_ and stops; run
 * refuses to start in that state. In the loop, run works out the frame's delta, passes SDL events
 * through the filters to the world's input and the joystick, advances the world, then draws and
 * presents. The sprite cache and the text renderer are built on the renderer, and the painter
 * refers to both, which fixes the order of teardown and of a font change.
 */
#include "engine/sdl/sdl_app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/platform/atomic_file.h"
#include "engine/sdl/font_locator.h"
#include "engine/sdl/scene_painter.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Size of the logical canvas. Drawing, pointer positions, the world's screen size and screenshots
// share these numbers, so they have to change together.
constexpr int kCanvasW = 1080;
constexpr int kCanvasH = 1920;

// One centred shape on a square of `size` pixels: a ring when `ring` is above 0, otherwise a full
// circle. The radius is one pixel short of the edge, so the smoothed rim is not cut off: size 300
// gives centre 150, 150 and radius 149.
SpriteArt disc(const char* name, int size, float ring, Color c) {
    SpriteArt a;
    a.name = name;
    a.width = a.height = size;
    SpriteShape s;
    s.kind = ring > 0 ? SpriteShape::Kind::Ring : SpriteShape::Kind::Circle;
    s.color = c;
    float r = static_cast<float>(size) * 0.5f;
    s.v = ring > 0 ? std::vector<float>{r, r, r - 1, ring} : std::vector<float>{r, r, r - 1};
    a.shapes.push_back(s);
    return a;
}

// The whole PNG, in out; or why not. Worst case a PNG is the raw pixels plus a little per row
// and per block, so a buffer that size always holds it.
std::string encode_png(SDL_Surface* shot, std::string& out) {
    // The product is taken before the division, so no fraction is lost early. A 1080 x 1920 shot
    // at 4 bytes a pixel is 8,294,400 bytes; a tenth more plus 64 KiB makes 9,189,376.
    out.resize(static_cast<std::size_t>(shot->pitch) * static_cast<std::size_t>(shot->h) * 11 / 10 +
               (std::size_t{64} << 10));
    // SDL writes straight into out's storage and cannot grow it, so out must not be resized until
    // the stream is closed.
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    if (!rw) return std::string("cannot encode it: ") + SDL_GetError();
    // The 0 leaves the stream open after encoding, because its position is still needed to learn
    // how many bytes were written.
    const bool ok = IMG_SavePNG_RW(shot, rw, 0) == 0;
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    if (!ok || size <= 0) return std::string("cannot encode it: ") + IMG_GetError();
    // Drops the unused tail, so that the caller writes the PNG's own bytes and nothing after them.
    out.resize(static_cast<std::size_t>(size));
    return "";
}

// Left to itself, SDL tries every driver it has and settles for one that shows nothing
// (offscreen, or KMSDRM away from a console), so the game would run unseen. Unless a driver is
// asked for by name, only the display servers the environment names are tried. Empty, or why
// there is no display.
std::string choose_video_driver() {
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL_GetHint also sees the SDL_VIDEODRIVER environment variable, so a driver named either way
    // is left alone.
    if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked && *asked) return "";
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // SDL tries a comma-separated list from left to right. With both variables set it becomes
    // "x11,wayland", so X11 is tried first.
    std::string drivers;
    if (set("DISPLAY")) drivers = "x11";
    if (set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
    return "";
}

}  // namespace

// Each failure returns at once with error_ set and the later members still null, which the
// destructor and the counter getters allow for. The driver hint has to be set before SDL_Init,
// which picks the video driver.
SdlApp::SdlApp(SdlOptions options) : options_(std::move(options)) {
    if (std::string why = choose_video_driver(); !why.empty()) {
        error_ = "no display: " + why;
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        return;
    }
    // These hints are read when a renderer or a texture is created, so they come before both.
    // Scale quality "1" asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (options_.renderer != "auto") SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderer.c_str());
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    Uint32 flags = options_.renderer == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    // Vsync paces a GPU renderer inside SDL_RenderPresent. The software renderer gets its pace
    // from the sleep at the end of run's loop instead.
    if (options_.pace && options_.renderer != "software") flags |= SDL_RENDERER_PRESENTVSYNC;
    flags |= SDL_RENDERER_TARGETTEXTURE;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    // Falls back to software when the wanted renderer cannot be had. renderer_name_ is read from
    // the renderer really created, so run then paces this one by sleeping too.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
        error_ = std::string("cannot create a renderer: ") + SDL_GetError();
        return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) renderer_name_ = info.name;
    SDL_RenderSetLogicalSize(renderer_, kCanvasW, kCanvasH);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // Kept as flags so that the destructor shuts down just the libraries that started, and so that
    // a missing one disables fonts or screenshots rather than the whole app.
    ttf_ = TTF_Init() == 0;
    image_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    font_path_ = ttf_ ? locate_cjk_font(options_.font_path) : std::string();
    text_ = std::make_unique<TextRenderer>(renderer_, font_path_);
    // Paints one glyph in white on a surface that rasterise takes over and frees. font_path_ is
    // read at each call, so sprites painted after use_font take the new font. A null surface
    // leaves the glyph out of the art.
    sprites_ = std::make_unique<SpriteCache>(renderer_, [this](const std::string& utf8, int size) {
        SDL_Surface* s = nullptr;
        if (font_path_.empty()) return s;
        if (TTF_Font* f = TTF_OpenFont(font_path_.c_str(), size)) {
            s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
            TTF_CloseFont(f);
        }
        return s;
    });
    sprites_->add({disc("__joystick_base", 300, 10, Color{1, 1, 1, 0.35f}),
                   disc("__joystick_knob", 120, 0, Color{1, 1, 1, 0.45f})});
    painter_ = std::make_unique<ScenePainter>(renderer_, *sprites_, *text_);
}

// Does nothing without SDL_ttf, for an empty path, or when the font found is missing or already in
// use. The painter holds a reference to the text renderer, so it goes before the old one is
// replaced and is built again on the new one.
void SdlApp::use_font(const std::string& configured_path) {
    if (!ttf_ || configured_path.empty()) return;
    std::string found = locate_cjk_font(configured_path);
    if (found.empty() || found == font_path_) return;
    font_path_ = found;
    painter_.reset();
    text_ = std::make_unique<TextRenderer>(renderer_, font_path_);
    painter_ = std::make_unique<ScenePainter>(renderer_, *sprites_, *text_);
}

// Textures have to be destroyed while their renderer still exists, so the painter and both caches
// go first, then the renderer, then its window. The libraries close last.
SdlApp::~SdlApp() {
    painter_.reset();
    sprites_.reset();
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (image_) IMG_Quit();
    if (ttf_) TTF_Quit();
    SDL_Quit();
}

// Both listeners get the same event: the world's input for the UI and the game, and the joystick,
// which can ask run's press filter whether a widget lies under the press.
void SdlApp::pointer(PointerEvent::Kind kind, int id, Vec2 canvas, World& world) {
    PointerEvent e{kind, id, canvas};
    world.input().push_pointer(e);
    joystick_.handle(e);
}

void SdlApp::handle(const SDL_Event& e, World& world) {
    // The first filter to return true ends the event here, whatever its type, so even a window
    // close can be swallowed.
    for (auto& f : filters_) {
        if (f(e)) return;
    }
    using K = PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                // The desktop kind of fullscreen keeps the display's mode and stretches the window
                // over it; the logical size then scales the canvas to fit.
                bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                world.input().press_back();
            } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
                world.input().press_backspace();
            } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                world.input().press_enter();
            } else if (e.key.keysym.sym == SDLK_TAB) {
                world.input().press_nav((e.key.keysym.mod & KMOD_SHIFT) ? NavKey::Previous
                                                                        : NavKey::Next);
            } else if (e.key.keysym.sym == SDLK_UP) {
                world.input().press_nav(NavKey::Up);
            } else if (e.key.keysym.sym == SDLK_DOWN) {
                world.input().press_nav(NavKey::Down);
            } else if (e.key.keysym.sym == SDLK_LEFT) {
                world.input().press_nav(NavKey::Left);
            } else if (e.key.keysym.sym == SDLK_RIGHT) {
                world.input().press_nav(NavKey::Right);
            }
            break;
        case SDL_TEXTINPUT:
            world.input().type_text(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; skip their mouse echo.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // The mouse is pointer 0. Its position needs no conversion, since SDL reports mouse
            // events in logical coordinates once a logical size is set.
            pointer(e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up, 0,
                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, world);
            break;
        case SDL_MOUSEMOTION:
            // Movement without the left button held is dropped, so a pointer that was not pressed
            // sends no Move.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            pointer(K::Move, 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                    world);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer_, static_cast<int>(e.tfinger.x * ww),
                                      static_cast<int>(e.tfinger.y * wh), &lx, &ly);
            K kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERUP ? K::Up : K::Move;
            // Fingers start at 1 to stay apart from the mouse's 0. Finger ids 5 and 1005 both
            // become pointer 6.
            pointer(kind, 1 + static_cast<int>(e.tfinger.fingerId % 1000), {lx, ly}, world);
            break;
        }
        default:
            break;
    }
}

// WASD and the arrows as a direction with y pointing up. Opposite keys cancel to 0, and W with D
// gives (1, 1), whose length is not brought back to 1 here.
Vec2 SdlApp::keys_direction() const {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    Vec2 d{};
    if (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) d.y += 1;
    if (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) d.y -= 1;
    if (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) d.x -= 1;
    if (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) d.x += 1;
    return d;
}

void SdlApp::draw_joystick() {
    if (!joystick_.touching()) return;
    // Draws a sprite centred on `at`, one texel to one canvas pixel, by taking the size from the
    // texture.
    auto put = [this](const char* name, Vec2 at) {
        const SpriteCache::Entry& s = sprites_->get(name);
        int w = 0, h = 0;
        SDL_QueryTexture(s.normal, nullptr, nullptr, &w, &h);
        SDL_FRect dst{at.x - w * 0.5f, at.y - h * 0.5f, static_cast<float>(w), static_cast<float>(h)};
        SDL_RenderCopyF(renderer_, s.normal, nullptr, &dst);
    };
    // The base goes first so that the knob lies on top of it.
    put("__joystick_base", joystick_.anchor());
    put("__joystick_knob", joystick_.knob());
}

// Later steps cover earlier ones: world, UI, joystick, then the overlays in the order they were
// added. run calls this for each frame, and save_screenshot calls it again on its own target.
void SdlApp::draw(World& world) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    painter_->draw_world(world);
    painter_->draw_ui(world);
    draw_joystick();
    for (auto& o : overlays_) o(renderer_, last_delta_);
}

std::size_t SdlApp::sprites_drawn() const {
    // There is no painter when the constructor stopped early, so the counters read 0 then.
    return painter_ ? painter_->sprites_drawn() : 0;
}

std::size_t SdlApp::quads_drawn() const {
    return painter_ ? painter_->quads_drawn() : 0;
}

double SdlApp::quad_area() const {
    return painter_ ? painter_->quad_area() : 0.0;
}

std::size_t SdlApp::runs_drawn() const {
    return painter_ ? painter_->runs_drawn() : 0;
}

std::string SdlApp::save_screenshot(const std::string& path) {
    if (!image_) return "PNG support is not available";
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, kCanvasW, kCanvasH);
    if (!target) return std::string("cannot draw it: ") + SDL_GetError();
    std::string png;
    std::string why;
    if (SDL_SetRenderTarget(renderer_, target) == 0) {
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32,
                                                           SDL_PIXELFORMAT_ARGB8888);
        // Drawn again into a canvas-sized target: the image does not depend on the window.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        // The target has the canvas's own size, so one canvas pixel lands on one texel. The same
        // call is made again below once the window is the target, where the canvas has to scale to
        // the window's shape.
        SDL_RenderSetLogicalSize(renderer_, kCanvasW, kCanvasH);
        if (shot && last_world_) draw(*last_world_);
        if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                         shot->pitch) == 0) {
            why = encode_png(shot, png);
        } else {
            why = std::string("cannot read it back: ") + SDL_GetError();
        }
        if (shot) SDL_FreeSurface(shot);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetLogicalSize(renderer_, kCanvasW, kCanvasH);
    } else {
        why = std::string("cannot draw it: ") + SDL_GetError();
    }
    SDL_DestroyTexture(target);
    if (!why.empty()) return why;
    // Encoded in memory first: SDL_image does not report a failed write, and would leave part
    // of a file behind.
    const std::error_code ec = write_file(path, png);
    return ec ? ec.message() : "";
}

int SdlApp::run(World& world) {
    if (!ok()) return 1;
    // save_screenshot draws this world again, so the pointer stays set until the loop has ended.
    last_world_ = &world;
    world.set_screen_size({static_cast<float>(kCanvasW), static_cast<float>(kCanvasH)});
    // Tells the joystick whether a press falls on a UI widget. Without a UiSystem the answer is
    // no.
    joystick_.set_press_filter([&world](Vec2 p) {
        auto* ui = world.system<UiSystem>();
        return ui && ui->widget_at(p) != nullptr;
    });
    running_ = true;
    int status = 0;
    long frames = 0;
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    const double target_frame = 1.0 / 60.0;
    if (options_.frames > 0) {
        // Kept from allocating while timed.
        frame_times_.reserve(static_cast<std::size_t>(options_.frames));
        draw_times_.reserve(static_cast<std::size_t>(options_.frames));
        present_times_.reserve(static_cast<std::size_t>(options_.frames));
    }
    while (running_) {
        Uint64 start = SDL_GetPerformanceCounter();
        // Measured from start to start, so it covers the previous frame's work, present and sleep.
        // A steady 16.67 ms becomes 167 ticks, or 0.0167 s, and a stall of 2 s becomes 0.1 s.
        double dt = static_cast<double>(start - last) / static_cast<double>(freq);
        last = start;
        // A stall (window dragged, debugger) must not fast-forward the game.
        // In whole ticks of 100 us, which a replay codes in a byte or two (engine/replay).
        last_delta_ = RealSeconds{
            static_cast<float>(std::round(std::clamp(dt, 0.0, 0.1) * 1e4) * 1e-4)};
        // The first frame has no previous one to measure, so it takes the nominal 1/60 s.
        if (frames == 0 || options_.fixed_delta) {
            last_delta_ = RealSeconds{static_cast<float>(target_frame)};
        }
        // Comes last, so the supplied delta overrides both the measured and the fixed one.
        if (delta_from_) last_delta_ = delta_from_(last_delta_);

        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e, world);
        auto* ui = world.system<UiSystem>();
        bool typing = ui && ui->focused();
        // Compared with SDL's own state, so text input starts or stops just when the UI's focus
        // changes. SDL sends text events while it is active.
        if (typing != static_cast<bool>(SDL_IsTextInputActive())) {
            typing ? SDL_StartTextInput() : SDL_StopTextInput();
        }
        // While a text field has the focus, letters such as W and A are typing and must not steer.
        joystick_.set_keys(typing ? Vec2{} : keys_direction());
        world.input().set_joystick(joystick_.value());
        for (auto& f : before_) f(last_delta_);
        world.frame(last_delta_);
        // Taken after the world's frame, so draw_times_ leaves the game's own work out.
        const Uint64 drawn_from = SDL_GetPerformanceCounter();
        draw(world);
        ++frames;
        if (world.quit_requested()) running_ = false;
        // Handled before the present, so the last frame is still shown and timed before the loop
        // ends.
        if (options_.frames > 0 && frames >= options_.frames) {
            if (!options_.screenshot_path.empty()) {
                const std::string why = save_screenshot(options_.screenshot_path);
                if (!why.empty()) {
                    screenshot_error_ =
                        "cannot save the screenshot " + options_.screenshot_path + ": " + why;
                    status = 3;
                }
            }
            running_ = false;
        }
        const Uint64 presented_from = SDL_GetPerformanceCounter();
        SDL_RenderPresent(renderer_);
        Uint64 end = SDL_GetPerformanceCounter();
        double work = static_cast<double>(end - start) / static_cast<double>(freq);
        frame_times_.push_back(work * 1000.0);
        draw_times_.push_back(static_cast<double>(end - drawn_from) * 1000.0 /
                              static_cast<double>(freq));
        present_times_.push_back(static_cast<double>(end - presented_from) * 1000.0 /
                                 static_cast<double>(freq));
        // The times above are recorded before this sleep and do not include it. A frame of 10 ms
        // leaves 6.67 ms, which is cut to a delay of 6 ms.
        if (options_.pace && work < target_frame && renderer_name_ == "software") {
            SDL_Delay(static_cast<Uint32>((target_frame - work) * 1000.0));
        }
    }
    // The world belongs to the caller and may be gone after this returns.
    last_world_ = nullptr;
    return status;
}

}  // namespace engine
