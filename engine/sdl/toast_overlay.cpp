/*
 * Sizes a box from the measured text of the current toast, if there is one, then paints the box
 * and the text with one shared fade.
 */
#include "engine/sdl/toast_overlay.h"

#include <algorithm>

#include "engine/sdl/scene_painter.h"
#include "engine/sdl/text_renderer.h"

namespace engine {

void draw_toast(SDL_Renderer* renderer, TextRenderer& text, const ToastQueue& toasts) {
    auto current = toasts.current();
    if (!current) return;
    constexpr int kSize = 40;
    constexpr float kMaxWidth = 860.0f;
    Vec2 size = text.measure(*current, kSize, kMaxWidth);
    float t = toasts.current_elapsed().value;
    // At 0.125 s fade is 0.5, so the box alpha is 107 of at most 215.
    float fade = std::clamp(t / 0.25f, 0.0f, 1.0f);
    SDL_FRect box{540.0f - size.x * 0.5f - 40.0f, 1640.0f - size.y * 0.5f - 24.0f, size.x + 80.0f,
                  size.y + 48.0f};
    ScenePainter::fill_rounded(renderer, box, 36.0f,
                               SDL_Color{30, 30, 30, static_cast<Uint8>(215 * fade)});
    TextRenderer::Box tb{box, TextAlign::Centre, true, true};
    // Taking the padding off again leaves exactly the measured width, so the text wraps into the
    // same lines as when measured.
    tb.rect.x += 40.0f;
    tb.rect.w -= 80.0f;
    text.draw(*current, kSize, Color{1, 1, 1, fade}, tb);
}

}  // namespace engine
