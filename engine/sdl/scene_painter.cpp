#include "engine/sdl/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/sdl/sprite_art.h"
#include "engine/sdl/text_renderer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace engine {
namespace {

constexpr Vec2 kCanvas{1080.0f, 1920.0f};
// Below this side in canvas pixels a band's thin triangles cost llvmpipe more than the quad's
// blend of its hole (the arena marks, about 190 px, drew slower as bands).
constexpr float kBandMinSide = 256.0f;

Uint8 byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
SDL_Color to_sdl(Color c) {
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Clearing costs a GPU next to nothing, filling costs it every pixel; when the canvas covers the
// whole target (no letterbox bars to keep black), both give the same picture.
bool canvas_covers_target(SDL_Renderer* r) {
    int w = 0, h = 0, lw = 0, lh = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return false;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    if (lw == 0 || lh == 0)
        return w == static_cast<int>(kCanvas.x) && h == static_cast<int>(kCanvas.y);
    return static_cast<long>(lw) * h == static_cast<long>(lh) * w;
}

// Pressed widgets darken; ones a player cannot use turn grey and faint.
Color widget_tint(const Entity& e, Color c) {
    const Selectable* s = e.get<Selectable>();
    if (!s) return c;
    if (!s->interactable()) return Color{c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.7f};
    if (s->pressed()) return Color{c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    return c;
}

}  // namespace

ScenePainter::ScenePainter(SDL_Renderer* renderer, SpriteCache& sprites, TextRenderer& text)
    : renderer_(renderer), sprites_(sprites), text_(text), batch_(renderer) {
    // The software renderer turns a copy through two scratch surfaces at every draw; a GPU
    // turns it for nothing. The software renderer draws every copy on its own, so regrouping
    // them would buy it nothing.
    SDL_RendererInfo info{};
    turned_textures_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    batch_.set_regrouping(!turned_textures_);
    ui_on_pages_ = !turned_textures_;
    bands_ = !turned_textures_;
}

bool ScenePainter::draw_band(SDL_Texture* t, const SpriteCache::Entry& art, const SDL_FRect& dst,
                             SDL_Color tint) {
    // Sides enough that the band's polygons follow a 256-texel ring within a texel.
    constexpr int kSides = 64;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return false;
    const float half_w = static_cast<float>(tw) * 0.5f, half_h = static_cast<float>(th) * 0.5f;
    // The outer polygon round the circle of `reach`, the inner one within the circle of `hole`:
    // every pixel whose sample may read ink is inside the band.
    const float outer = art.reach / std::cos(std::numbers::pi_v<float> / kSides);
    if (outer > std::min(half_w, half_h)) return false;
    vertices_.clear();
    indices_.clear();
    for (int k = 0; k < kSides; ++k) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / kSides;
        const float c = std::cos(a), s = std::sin(a);
        for (const float r : {art.hole, outer}) {
            // The same texel-to-pixel mapping as the copy of the whole quad.
            const float u = (half_w + r * c) / static_cast<float>(tw);
            const float v = (half_h + r * s) / static_cast<float>(th);
            vertices_.push_back(SDL_Vertex{{dst.x + dst.w * u, dst.y + dst.h * v}, tint, {u, v}});
        }
        const int i = 2 * k, j = 2 * ((k + 1) % kSides);
        indices_.insert(indices_.end(), {i, i + 1, j, j, i + 1, j + 1});
    }
    batch_.triangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()), t);
    ++bands_drawn_;
    return true;
}

void ScenePainter::fill_rounded(SDL_Renderer* r, SDL_FRect rect, float radius, SDL_Color c) {
    radius = std::min({radius, rect.w * 0.5f, rect.h * 0.5f});
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    if (radius < 1.0f) {
        SDL_RenderFillRectF(r, &rect);
        return;
    }
    // Horizontal spans, one per pixel row: exact rounded corners without extra textures.
    for (float y = 0; y < rect.h; y += 1.0f) {
        float dy = 0;
        if (y < radius) dy = radius - y - 0.5f;
        if (y > rect.h - radius) dy = y + 0.5f - (rect.h - radius);
        float inset = dy > 0 ? radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy)) : 0;
        SDL_FRect row{rect.x + inset, rect.y + y, rect.w - 2 * inset, 1.0f};
        SDL_RenderFillRectF(r, &row);
    }
}

void ScenePainter::draw_world(World& world) {
    auto* registry = world.system<RenderRegistry>();
    if (!registry) return;
    if (registry != prepared_for_) {
        prepared_for_ = registry;
        prepared_ = 0;
    }
    // Art the scene named ahead, before the frame that first shows it.
    for (const auto& expected = registry->expected_sprites(); prepared_ < expected.size();
         ++prepared_) {
        const RenderRegistry::ExpectedSprite& x = expected[prepared_];
        if (!sprites_.has(x.sprite)) continue;
        (void)sprites_.get(x.sprite);
        if (x.both_facings) (void)sprites_.get(x.sprite, true);
        if (x.turning && turned_textures_) sprites_.make_turn(x.sprite, false, false);
    }
    Camera* camera = registry->main_camera();
    if (!camera) return;
    const float alpha = world.interpolation();
    CameraView view = camera->view();
    view.centre = registry->draw_position(*camera, alpha).xy() + camera->view_offset();
    view.screen = kCanvas;
    const float ppu = kCanvas.y / (2.0f * view.half_height);
    const Color bg = camera->background();
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    if (canvas_covers_target(renderer_)) {
        SDL_RenderClear(renderer_);
    } else {
        SDL_FRect all{0, 0, kCanvas.x, kCanvas.y};
        // Opaque, so not blended: the software renderer would blend every pixel of the canvas.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer_, &all);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    const std::size_t runs_before = batch_.runs();
    sprites_drawn_ = 0;
    bands_drawn_ = 0;
    quads_drawn_ = 0;
    quad_area_ = 0.0;
    for (const Renderer* r : registry->draw_list()) {
        const Entity& e = r->entity();
        Pose pose = e.pose();
        Vec2 at = view.world_to_screen(registry->draw_position(*r, alpha).xy());
        if (r->kind() == Renderer::Kind::Sprite) {
            const auto& s = static_cast<const SpriteRenderer&>(*r);
            bool flip = pose.mirrored != s.flip_x();
            if (pose.scale.x < 0) flip = !flip;
            const SpriteCache::Entry& art = sprites_.get(s.sprite(), flip);
            float w = art.world_size.x * std::fabs(pose.scale.x) * ppu;
            float h = art.world_size.y * std::fabs(pose.scale.y) * ppu;
            float reach = std::max(w, h);
            if (at.x + reach < 0 || at.y + reach < 0 || at.x - reach > kCanvas.x ||
                at.y - reach > kCanvas.y) {
                continue;
            }
            SDL_Texture* t = s.white() ? art.white : art.normal;
            if (!t) continue;
            const SDL_Color tint = to_sdl(s.white() ? Color{1, 1, 1, s.color().a} : s.color());
            const int turn =
                (art.flip ? SDL_FLIP_HORIZONTAL : 0) | (pose.scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
            SDL_FRect dst{at.x - w * 0.5f, at.y - h * 0.5f, w, h};
            ++sprites_drawn_;
            ++quads_drawn_;
            // The whole quad, band or not: the bench's bare loop draws quads of the mean area.
            quad_area_ += static_cast<double>(w) * static_cast<double>(h);
            if (turn == 0 && pose.rotation == 0.0f && bands_ && art.hole > 0.0f &&
                std::min(w, h) >= kBandMinSide && draw_band(t, art, dst, tint)) {
                continue;
            }
            if (turn == 0 && pose.rotation == 0.0f) {
                // Most of a crowd stands upright: the software renderer would rotate even by 0
                // degrees through a scratch surface of its own.
                batch_.copy(t, nullptr, dst, tint);
                continue;
            }
            // World angles turn counterclockwise with y up; SDL's turn clockwise with y down.
            const float degrees = -pose.rotation;
            if (turned_textures_ && !art.flip) {
                // A flip upside down is a mirror and half a turn.
                const bool upside_down = pose.scale.y < 0;
                const SpriteCache::Turned turned =
                    sprites_.turned(s.sprite(), flip != upside_down, s.white(),
                                    upside_down ? degrees + 180.0f : degrees);
                if (turned.texture) {
                    float tw = turned.world_size.x * std::fabs(pose.scale.x) * ppu;
                    float th = turned.world_size.y * std::fabs(pose.scale.y) * ppu;
                    SDL_FRect box{at.x - tw * 0.5f, at.y - th * 0.5f, tw, th};
                    batch_.copy(turned.texture, nullptr, box, tint);
                    continue;
                }
            }
            batch_.copy_turned(t, dst, degrees, static_cast<SDL_RendererFlip>(turn), tint);
            continue;
        }
        const auto& trail = static_cast<const TrailRenderer&>(*r);
        std::size_t n = trail.size();
        if (n < 2) continue;
        vertices_.clear();
        indices_.clear();
        SDL_Color c = to_sdl(trail.color());
        for (std::size_t i = 0; i < n; ++i) {
            Vec2 p = view.world_to_screen(trail.point(i).position.xy());
            Vec2 prev = view.world_to_screen(trail.point(i > 0 ? i - 1 : i).position.xy());
            Vec2 next = view.world_to_screen(trail.point(i + 1 < n ? i + 1 : i).position.xy());
            Vec2 dir = (next - prev).normalized();
            Vec2 normal{-dir.y, dir.x};
            float half = trail.width_at(i, world.now()) * ppu * 0.5f;
            SDL_Color ci = c;
            ci.a = static_cast<Uint8>(c.a * (static_cast<float>(i) + 1) / static_cast<float>(n));
            vertices_.push_back(
                SDL_Vertex{{p.x + normal.x * half, p.y + normal.y * half}, ci, {0, 0}});
            vertices_.push_back(
                SDL_Vertex{{p.x - normal.x * half, p.y - normal.y * half}, ci, {0, 0}});
            if (i > 0) {
                int b = static_cast<int>(2 * i);
                indices_.insert(indices_.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
            }
        }
        batch_.triangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
    }
    batch_.flush();
    runs_drawn_ = batch_.runs() - runs_before;
}

void ScenePainter::draw_ui(World& world) {
    auto* ui = world.system<UiSystem>();
    if (!ui) return;
    text_.set_scale(ui->text_scale());
    // Boxes that follow their text are laid out with the glyphs they are drawn with.
    ui->set_text_measure([this](std::string_view t, int px, float max_width) {
        return text_.measure(t, px, max_width);
    });
    ui->layout();
    const std::size_t glyphs_before = text_.quads_drawn();
    const double area_before = text_.quad_area();
    const std::size_t runs_before = batch_.runs();
    text_.set_batch(&batch_);
    if (ui_on_pages_) {
        const TextRenderer::PageImage white = text_.white_block();
        batch_.set_fill_image(white.texture, white.src);
    }
    for (const Canvas* c : ui->canvases()) draw_ui_entity(c->entity(), world);
    batch_.flush();
    batch_.set_fill_image(nullptr, {});
    text_.set_batch(nullptr);
    runs_drawn_ += batch_.runs() - runs_before;
    quads_drawn_ += text_.quads_drawn() - glyphs_before;
    quad_area_ += text_.quad_area() - area_before;
}

const TextRenderer::PageImage* ScenePainter::page_image(const std::string& sprite) {
    if (!ui_on_pages_) return nullptr;
    const TextRenderer::PageImage* found = text_.find_image(sprite);
    if (!found) {
        text_.add_image(sprite, sprites_.raster(sprite));
        found = text_.find_image(sprite);
    }
    return found && found->texture ? found : nullptr;
}

void ScenePainter::draw_ui_entity(const Entity& e, World& world) {
    if (!e.active()) return;
    if (const UiRect* rect = e.get<UiRect>()) {
        Rect r = rect->canvas_rect();
        SDL_FRect box{r.top_left().x, r.top_left().y, r.size.x, r.size.y};
        if (const Image* img = e.get<Image>(); img && img->visible() && img->enabled()) {
            Color c = widget_tint(e, img->color());
            float fill = img->fill_enabled() ? img->fill_amount() : 1.0f;
            SDL_FRect dst{box.x, box.y, box.w * fill, box.h};
            if (img->sprite().empty()) {
                batch_.fill(dst, to_sdl(c));
            } else if (const TextRenderer::PageImage* on_page = page_image(img->sprite())) {
                const SDL_Rect& at = on_page->src;
                SDL_Rect src{at.x, at.y, std::max(1, static_cast<int>(std::lround(at.w * fill))),
                             at.h};
                if (fill > 0) {
                    batch_.copy(on_page->texture, &src, dst, to_sdl(c));
                    ++quads_drawn_;
                    quad_area_ += static_cast<double>(dst.w) * static_cast<double>(dst.h);
                }
            } else if (SDL_Texture* t = sprites_.get(img->sprite()).normal) {
                int tw = 0, th = 0;
                SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
                SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
                if (fill > 0) {
                    batch_.copy(t, &src, dst, to_sdl(c));
                    ++quads_drawn_;
                    quad_area_ += static_cast<double>(dst.w) * static_cast<double>(dst.h);
                }
            }
        }
        if (const Toggle* t = e.get<Toggle>(); t && !e.get<Image>()) {
            // A toggle with no art of its own: a box, filled when on.
            SDL_FRect mark{box.x + box.w * 0.2f, box.y + box.h * 0.2f, box.w * 0.6f, box.h * 0.6f};
            const SDL_Color ink{240, 230, 200, 255};
            batch_.outline(box, ink);
            if (t->is_on()) batch_.fill(mark, ink);
        }
        const auto* ui = world.system<UiSystem>();
        if (const Selectable* sel = e.get<Selectable>(); sel && ui && ui->highlighted() == sel) {
            // The keys' highlight: a light frame around the widget.
            for (float k = 3.0f; k <= 9.0f; k += 1.0f) {
                SDL_FRect ring{box.x - k, box.y - k, box.w + 2 * k, box.h + 2 * k};
                batch_.outline(ring, SDL_Color{255, 248, 220, 255});
            }
        }
        const Text* label = e.get<Text>();
        if (const InputField* field = e.get<InputField>()) {
            Color c = label ? label->color() : Color{1, 1, 1, 1};
            int size = static_cast<int>(label ? label->font_size() : Text::kDefaultFontSize);
            std::string shown = field->showing_placeholder() ? field->placeholder() : field->text();
            if (field->showing_placeholder()) c.a *= 0.5f;
            bool caret = field->focused() && std::fmod(world.real_time().value, 1.0f) < 0.5f;
            if (caret) shown += "|";
            TextRenderer::Box tb{box, label ? label->align() : TextAlign::Left, true, false};
            text_.draw(shown, size, c, tb);
        } else if (label && label->visible() && label->enabled()) {
            SDL_FRect inner{box.x + label->padding(), box.y, label->line_width(box.w), box.h};
            TextRenderer::Box tb{inner, label->align(), !label->top_aligned(), true};
            text_.draw(label->text(), static_cast<int>(label->font_size()), label->color(), tb,
                       static_cast<int>(std::lround(label->outline_px())), label->outline_color());
        }
    }
    for (const Entity* child : e.children()) draw_ui_entity(*child, world);
}

}  // namespace engine
