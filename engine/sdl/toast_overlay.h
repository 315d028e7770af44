// engine/sdl: draws the toast on screen now as a rounded dark box near the bottom, fading in
// over its first quarter second.
#pragma once

#include <SDL.h>

#include "engine/platform/toasts.h"

namespace engine {

class TextRenderer;

void draw_toast(SDL_Renderer* renderer, TextRenderer& text, const ToastQueue& toasts);

}  // namespace engine
