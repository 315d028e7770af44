/*
 * Drives AdStandIn, a timed ad view that reports its progress through a callback, at three levels:
 * direct calls, SDL events passed to handle_ad_stand_in_event, and pixels drawn by
 * draw_ad_stand_in. The fixture's callback appends to events and placements in step, so comparing
 * whole lists catches extra, missing and reordered events alike. Time moves only through
 * advance(), so nothing here sleeps. A full view runs open(), count_down(), then a tap on the
 * button or the back key, and yields Started, Ended, Reward, Closed.
 */
#include "engine/sdl/desktop/ad_stand_in.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/sdl/desktop/ad_overlay.h"
#include "engine/sdl/font_locator.h"
#include "engine/sdl/text_renderer.h"

namespace engine {
namespace {

using Kind = AdEventKind;

// Both targets come from the view's own layout constants, so the tests follow the layout when it
// moves.
constexpr Vec2 kOnVideo = AdStandIn::kVideoArea.centre();
constexpr Vec2 kOnClose = AdStandIn::kCloseButton.centre();
// Must stay outside both the video and the close button; the tests rely on a tap here having no
// effect of its own.
constexpr Vec2 kOnBackdrop{540.0f, 1800.0f};

class AdStandInTest : public ::testing::Test {
protected:
    // Press and release at one point, which is what the view counts as a tap. The return values
    // are dropped, so tests about who takes the input call the pointer methods directly.
    void tap(Vec2 at) {
        ad.pointer_down(at);
        ad.pointer_up(at);
    }
    // One step of the full length. Called on a countdown that has partly run it overshoots, which
    // does no harm because surplus time is ignored.
    void count_down() { ad.advance(RealSeconds{AdStandIn::kCountdownSeconds}); }

    // Grows across every view opened in a test, so a test that opens a second one clears it first.
    std::vector<Kind> events;
    std::vector<std::string> placements;
    // Declared after the vectors because its callback writes to them: members are destroyed in
    // reverse order, so the vectors outlive it.
    AdStandIn ad{[this](Kind kind, const std::string& placement) {
        events.push_back(kind);
        placements.push_back(placement);
    }};
};

TEST_F(AdStandInTest, CountsDownWholeSecondsThenEndsAndRewardsOnce) {
    ASSERT_TRUE(ad.open("p"));
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started}));
    struct Step {
        float at;  // seconds since open
        int seconds_left;
    };
    // The seconds shown are the remaining time rounded up: at 2.25 of 5 seconds, 2.75 remain and 3
    // is shown. At 4.75 it still shows 1, so 0 appears only once the view can be closed. These
    // times are exact in binary, so the steps add up without rounding error.
    const Step steps[] = {{0.0f, 5}, {0.5f, 5}, {1.0f, 4}, {2.25f, 3}, {4.0f, 1}, {4.75f, 1}};
    float elapsed = 0.0f;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // advance() takes the time since the last call, while the table holds times since open;
        // the first step therefore passes 0.
        ad.advance(RealSeconds{s.at - elapsed});
        elapsed = s.at;
        EXPECT_EQ(ad.seconds_left(), s.seconds_left);
        EXPECT_EQ(ad.phase(), AdStandIn::Phase::Countdown);
    }
    // Time that cannot be real is ignored rather than ending the view.
    ad.advance(RealSeconds{-10.0f});
    // Added to a running total, NaN would stick, and every later comparison with the limit would
    // be false.
    ad.advance(RealSeconds{std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(ad.seconds_left(), 1);
    EXPECT_EQ(events.size(), 1u);

    // 4.75 + 0.25 lands exactly on the limit, which already counts as over.
    ad.advance(RealSeconds{0.25f});
    EXPECT_EQ(ad.phase(), AdStandIn::Phase::Closable);
    EXPECT_EQ(ad.seconds_left(), 0);
    EXPECT_FLOAT_EQ(ad.progress(), 1.0f);
    // More time after the end must not send Ended or Reward a second time.
    ad.advance(RealSeconds{10.0f});
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started, Kind::Ended, Kind::Reward}));
    EXPECT_EQ(placements, (std::vector<std::string>(3, "p")));
}

TEST_F(AdStandInTest, LongFrameEndsTheCountdownAtOnce) {
    ad.open("p");
    ad.advance(RealSeconds{60.0f});
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started, Kind::Ended, Kind::Reward}));
}

TEST_F(AdStandInTest, CannotBeClosedBeforeTheCountdownIsOver) {
    ad.open("p");
    ad.advance(RealSeconds{4.9f});
    EXPECT_TRUE(ad.back());  // taken, so the game does not act on it either
    tap(kOnClose);
    EXPECT_TRUE(ad.is_open());
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started}));
}

TEST_F(AdStandInTest, ClosesOnceCountedDown) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the view comes
        // in as a parameter.
        void (*close)(AdStandIn& ad);
    };
    const Case cases[] = {
        {"tap on the button",
         [](AdStandIn& a) {
             a.pointer_down(kOnClose);
             a.pointer_up(kOnClose);
         }},
        {"back key", [](AdStandIn& a) { a.back(); }},
        {"press slides off the button, then a tap",
         [](AdStandIn& a) {
             a.pointer_down(kOnClose);
             a.pointer_move(kOnBackdrop);
             a.pointer_up(kOnBackdrop);
             EXPECT_TRUE(a.is_open());
             a.pointer_down(kOnClose);
             a.pointer_up(kOnClose);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, so the loop also shows that a closed view opens again with a
        // fresh countdown and a new reward.
        events.clear();
        ASSERT_TRUE(ad.open("p"));
        count_down();
        c.close(ad);
        EXPECT_FALSE(ad.is_open());
        EXPECT_EQ(events,
                  (std::vector<Kind>{Kind::Started, Kind::Ended, Kind::Reward, Kind::Closed}));
    }
}

TEST_F(AdStandInTest, TapOnTheVideoClicksOncePerView) {
    ad.open("p");
    tap(kOnBackdrop);
    ad.pointer_down(kOnVideo);
    ad.pointer_up(kOnBackdrop);  // pressed on the video, let go elsewhere: no tap
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started}));
    tap(kOnVideo);
    tap(kOnVideo);
    count_down();
    // The click was spent during the countdown, and reaching the closable phase does not give it
    // back.
    tap(kOnVideo);
    ad.back();
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started, Kind::Clicked, Kind::Ended, Kind::Reward,
                                         Kind::Closed}));

    events.clear();
    // Opening again does make the video clickable once more.
    ad.open("q");
    tap(kOnVideo);
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started, Kind::Clicked}));
}

TEST_F(AdStandInTest, TakesInputOnlyWhileOpenAndTheReleaseOfItsLastPress) {
    // False means the event was not taken and is left for the game.
    EXPECT_FALSE(ad.pointer_down(kOnVideo));
    EXPECT_FALSE(ad.pointer_move(kOnVideo));
    EXPECT_FALSE(ad.pointer_up(kOnVideo));
    EXPECT_FALSE(ad.back());

    ad.open("p");
    EXPECT_TRUE(ad.pointer_move(kOnBackdrop));
    count_down();
    // Pressed while open, closed by the back key before the release.
    EXPECT_TRUE(ad.pointer_down(kOnBackdrop));
    EXPECT_TRUE(ad.back());
    ASSERT_FALSE(ad.is_open());
    // The view is closed but still owns the press it took, so the rest of that gesture is taken
    // too. Otherwise the game would get a release without a press.
    EXPECT_TRUE(ad.pointer_move(kOnBackdrop));
    EXPECT_TRUE(ad.pointer_up(kOnBackdrop));
    // That press is over; the game's own come through again.
    EXPECT_FALSE(ad.pointer_down(kOnBackdrop));
    EXPECT_FALSE(ad.pointer_up(kOnBackdrop));
}

TEST_F(AdStandInTest, SecondOpenWhileShowingIsRefused) {
    ASSERT_TRUE(ad.open("p"));
    EXPECT_FALSE(ad.open("q"));
    count_down();
    ad.back();
    // Four events, Started to Closed, all with the first name: the refused open() neither replaced
    // the placement nor sent an event.
    EXPECT_EQ(placements, (std::vector<std::string>(4, "p")));
}

// SDL events built by hand: no window is needed for mouse and keys.
SDL_Event mouse(Uint32 type, Vec2 at, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = static_cast<Sint32>(at.x);
    e.button.y = static_cast<Sint32>(at.y);
    return e;
}

SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    // Non-zero marks the repeats SDL sends while a key is held down.
    e.key.repeat = repeat;
    return e;
}

SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

bool click(AdStandIn& ad, Vec2 at, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    // Both halves are sent before the results are combined, so a press that is not taken still
    // gets its release. False means at least one of them was let through.
    bool down = handle_ad_stand_in_event(ad, mouse(SDL_MOUSEBUTTONDOWN, at, button, which));
    bool up = handle_ad_stand_in_event(ad, mouse(SDL_MOUSEBUTTONUP, at, button, which));
    return down && up;
}

TEST_F(AdStandInTest, SdlFilterSwallowsInputOnlyWhileOpen) {
    EXPECT_FALSE(click(ad, kOnVideo));
    EXPECT_FALSE(handle_ad_stand_in_event(ad, key(SDLK_ESCAPE)));
    EXPECT_FALSE(handle_ad_stand_in_event(ad, key(SDLK_a)));

    ad.open("p");
    EXPECT_TRUE(click(ad, kOnBackdrop));
    EXPECT_TRUE(handle_ad_stand_in_event(ad, key(SDLK_a)));
    EXPECT_TRUE(handle_ad_stand_in_event(ad, of_type(SDL_TEXTINPUT)));
    EXPECT_TRUE(handle_ad_stand_in_event(ad, of_type(SDL_MOUSEWHEEL)));
    // Quit and window events must get past the open view, or the program could not react to them
    // while an ad shows.
    EXPECT_FALSE(handle_ad_stand_in_event(ad, of_type(SDL_QUIT)));
    EXPECT_FALSE(handle_ad_stand_in_event(ad, of_type(SDL_WINDOWEVENT)));

    EXPECT_TRUE(handle_ad_stand_in_event(ad, key(SDLK_ESCAPE)));
    EXPECT_TRUE(ad.is_open()) << "Esc closed the view during the countdown";
    count_down();
    // Only a fresh press counts: Esc held through the countdown must not close the view.
    EXPECT_TRUE(handle_ad_stand_in_event(ad, key(SDLK_ESCAPE, 1)));
    EXPECT_TRUE(ad.is_open());
    // The mouse echo of a touch and other buttons are taken but do not press the button.
    EXPECT_TRUE(click(ad, kOnClose, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(click(ad, kOnClose, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(ad.is_open());
    EXPECT_TRUE(handle_ad_stand_in_event(ad, key(SDLK_AC_BACK)));
    EXPECT_FALSE(ad.is_open());
    // No Clicked in the list: the backdrop click and the presses that were merely taken left no
    // trace.
    EXPECT_EQ(events, (std::vector<Kind>{Kind::Started, Kind::Ended, Kind::Reward, Kind::Closed}));

    events.clear();
    ad.open("p");
    count_down();
    EXPECT_TRUE(click(ad, kOnClose));
    EXPECT_FALSE(ad.is_open());
    EXPECT_EQ(events.back(), Kind::Closed);
}

// Draws into a quarter-size software surface through the canvas's logical size.
class AdOverlayDrawing : public AdStandInTest {
protected:
    void SetUp() override {
        // 270 by 480 is the 1080 by 1920 canvas divided by 4 each way; at() relies on that factor.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 270, 480, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        // Renders straight into the surface's memory, so pixels can be read back without a window.
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        SDL_RenderSetLogicalSize(renderer_, 1080, 1920);
        text_ = std::make_unique<TextRenderer>(renderer_, locate_cjk_font(""));
    }
    // Runs even when an ASSERT in SetUp stopped it early, hence the null checks. The order
    // matters: the text renderer uses the renderer, which in turn draws into the surface.
    void TearDown() override {
        text_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    // Magenta first, so anything drawn shows.
    void draw() {
        SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
        SDL_RenderClear(renderer_);
        draw_ad_stand_in(renderer_, *text_, ad);
        // SDL may batch draw calls; without the flush the surface could still hold the previous
        // picture.
        SDL_RenderFlush(renderer_);
    }
    // Reads the surface pixel under a canvas point: (540, 1800) becomes (135, 450). The pitch is
    // in bytes, so dividing by 4 bytes a pixel gives the row length in pixels. The point must lie
    // on the canvas, as nothing checks the bounds.
    SDL_Color at(Vec2 canvas) const {
        const int x = static_cast<int>(canvas.x / 4.0f);
        const int y = static_cast<int>(canvas.y / 4.0f);
        const Uint32 p =
            static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
        SDL_Color c{};
        SDL_GetRGB(p, surface_->format, &c.r, &c.g, &c.b);
        return c;
    }
    static bool magenta(SDL_Color c) { return c.r == 255 && c.g == 0 && c.b == 255; }
    // Untouched magenta passes neither this nor light(): its red is too high here and its green
    // too low there.
    static bool dark(SDL_Color c) { return c.r < 64 && c.g < 64 && c.b < 80; }
    static bool light(SDL_Color c) { return c.r > 160 && c.g > 160 && c.b > 160; }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextRenderer> text_;
};

TEST_F(AdOverlayDrawing, CoversTheCanvasWhileOpenAndShowsTheButtonOnlyWhenClosable) {
    // Inside the button, beside its label.
    const Vec2 on_button_face{AdStandIn::kCloseButton.x + 24.0f, kOnClose.y};
    // Drawing a view that is not open must leave the clear colour alone.
    draw();
    EXPECT_TRUE(magenta(at(kOnBackdrop)));
    EXPECT_TRUE(magenta(at(on_button_face)));

    ad.open("p");
    draw();
    EXPECT_TRUE(dark(at(kOnBackdrop)));
    // A point near the corner, to show that the cover reaches the edges and not just the middle.
    EXPECT_TRUE(dark(at({20.0f, 20.0f})));
    EXPECT_TRUE(dark(at(on_button_face))) << "close button drawn during the countdown";

    count_down();
    draw();
    EXPECT_TRUE(light(at(on_button_face)));
    EXPECT_TRUE(dark(at(kOnBackdrop)));
    // Without a usable font there are no glyphs to count, so the check is skipped on such
    // machines.
    if (text_->ok()) {
        EXPECT_EQ(text_->missing_glyphs(), 0u);
    }
}

}  // namespace
}  // namespace engine
