// engine/sdl/desktop: the ad stand-in on screen and its SDL input.
// Drawn in reference-canvas pixels: a dark backdrop over the whole canvas, the title, the
// countdown in big digits, a progress bar, then the rounded close button at the top right.
// The placement is never drawn. Touches are mapped to the canvas like SdlApp maps them.
#pragma once

#include <SDL.h>

namespace engine {

class AdStandIn;
class TextRenderer;

inline constexpr const char* kAdStandInTitle = "广告视频（演示）";
inline constexpr const char* kAdStandInClose = "关闭";

// Nothing while the stand-in is hidden.
void draw_ad_stand_in(SDL_Renderer* renderer, TextRenderer& text, const AdStandIn& ad);

// For SdlApp::add_event_filter: true when the stand-in swallows the event. While a view is
// open it takes every pointer, key and text event (a full-screen video owns the input); the
// window and quit events always reach the app.
bool handle_ad_stand_in_event(AdStandIn& ad, const SDL_Event& event);

}  // namespace engine
