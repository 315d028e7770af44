#include "engine/sdl/desktop/ad_overlay.h"

#include <string>

#include "engine/sdl/desktop/ad_stand_in.h"
#include "engine/sdl/scene_painter.h"
#include "engine/sdl/text_renderer.h"

namespace engine {
namespace {

// The title and track are placed around AdStandIn::kVideoArea, which spans y 620 to 1300: the
// title ends at 600 and the track starts at 1340. Moving the video area means moving these too.
constexpr float kCanvasW = 1080.0f;
constexpr float kCanvasH = 1920.0f;
constexpr CanvasRect kTitle{40.0f, 500.0f, 1000.0f, 100.0f};
constexpr CanvasRect kProgressTrack{40.0f, 1340.0f, 1000.0f, 16.0f};

SDL_FRect to_sdl(CanvasRect r) {
    return SDL_FRect{r.x, r.y, r.w, r.h};
}

TextRenderer::Box centred(CanvasRect r) {
    return TextRenderer::Box{to_sdl(r), TextAlign::Centre, true, false};
}

// Off every target, for an event that cannot be placed: it still ends a press.
constexpr Vec2 kNowhere{-1.0f, -1.0f};

// SDL gives finger positions as fractions of the window, so they become window pixels first and
// logical ones after. In a 540 x 960 window with a 1080 x 1920 logical size, (0.5, 0.5) becomes
// (270, 480), then (540, 960).
Vec2 finger_to_canvas(const SDL_TouchFingerEvent& f) {
    SDL_Window* window = SDL_GetWindowFromID(f.windowID);
    SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
    if (!renderer) return kNowhere;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(renderer, static_cast<int>(f.x * static_cast<float>(w)),
                              static_cast<int>(f.y * static_cast<float>(h)), &x, &y);
    return {x, y};
}

}  // namespace

void draw_ad_stand_in(SDL_Renderer* r, TextRenderer& text, const AdStandIn& ad) {
    if (!ad.is_open()) return;
    // The backdrop's alpha of 245 needs blending to let a trace of the game through. Later items
    // are painted over earlier ones, so the order of the calls matters.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 6, 8, 14, 245);
    const SDL_FRect all{0.0f, 0.0f, kCanvasW, kCanvasH};
    SDL_RenderFillRectF(r, &all);

    text.draw(kAdStandInTitle, 64, Color{0.95f, 0.95f, 0.95f, 1.0f}, centred(kTitle));
    ScenePainter::fill_rounded(r, to_sdl(AdStandIn::kVideoArea), 28.0f, SDL_Color{28, 34, 52, 255});
    if (ad.phase() == AdStandIn::Phase::Countdown) {
        text.draw(std::to_string(ad.seconds_left()), 300, Color{1.0f, 0.84f, 0.35f, 1.0f},
                  centred(AdStandIn::kVideoArea));
    } else {
        text.draw("奖励已发放", 72, Color{1.0f, 0.84f, 0.35f, 1.0f},
                  centred(AdStandIn::kVideoArea));
    }

    ScenePainter::fill_rounded(r, to_sdl(kProgressTrack), 8.0f, SDL_Color{60, 64, 82, 255});
    SDL_FRect done = to_sdl(kProgressTrack);
    // Two seconds into the five, progress is 0.4 and the bar is 400 of its 1000 pixels wide. Below
    // one pixel, the first 5 ms or so, it is left out.
    done.w *= ad.progress();
    if (done.w >= 1.0f) ScenePainter::fill_rounded(r, done, 8.0f, SDL_Color{255, 214, 90, 255});

    if (ad.phase() == AdStandIn::Phase::Closable) {
        // The pressed shade goes away when the pointer slides off the button and returns if it
        // slides back, since close_held also checks the last position.
        const SDL_Color face =
            ad.close_held() ? SDL_Color{190, 190, 196, 255} : SDL_Color{245, 245, 248, 255};
        ScenePainter::fill_rounded(r, to_sdl(AdStandIn::kCloseButton), 52.0f, face);
        text.draw(kAdStandInClose, 48, Color{0.08f, 0.08f, 0.1f, 1.0f},
                  centred(AdStandIn::kCloseButton));
    }
}

bool handle_ad_stand_in_event(AdStandIn& ad, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A touch's mouse echo: its finger event does the work.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                // Other mouse buttons are swallowed while a view is open but never start or end a
                // press.
                return ad.is_open();
            }
            const Vec2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            // pointer_up can return true with the view already closed, so the release of a press
            // begun while it was open does not reach the game.
            return e.type == SDL_MOUSEBUTTONDOWN ? ad.pointer_down(at) : ad.pointer_up(at);
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return ad.is_open();
            return ad.pointer_move(
                {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        case SDL_FINGERDOWN:
            return ad.pointer_down(finger_to_canvas(e.tfinger));
        case SDL_FINGERMOTION:
            return ad.pointer_move(finger_to_canvas(e.tfinger));
        case SDL_FINGERUP:
            return ad.pointer_up(finger_to_canvas(e.tfinger));
        case SDL_KEYDOWN:
            // A key held through the countdown must not close the view the moment it may.
            if (e.key.repeat == 0 &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                // During the countdown this closes nothing, yet the key is still taken.
                return ad.back();
            }
            return ad.is_open();
        case SDL_KEYUP:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return ad.is_open();
        default:
            return false;
    }
}

}  // namespace engine
