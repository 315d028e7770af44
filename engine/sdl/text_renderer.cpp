#include "engine/sdl/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/utf8.h"
#include "engine/sdl/draw_batch.h"

namespace engine {
namespace {

// One page holds a night's damage numbers in every size they pop through, outlined, with the
// UI's icons and bars: a second page would split a GPU's runs where they overlap.
constexpr int kPageSize = 2048;
constexpr std::u32string_view kNumberGlyphs = U"0123456789+-.,%";

Uint8 to_byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A code point takes 21 bits; the tone (0: one colour, tinted when drawn) the bits above.
std::uint64_t glyph_key(int size, char32_t cp, int outline, int tone) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(size | (outline << 16))) << 32) |
           static_cast<std::uint32_t>(cp) | (static_cast<std::uint32_t>(tone) << 21);
}

Uint32 rgb_of(Color c) {
    return (Uint32{to_byte(c.r)} << 16) | (Uint32{to_byte(c.g)} << 8) | to_byte(c.b);
}

SDL_Surface* argb_glyph(TTF_Font* f, char32_t cp) {
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// The fill glyph laid over its outline, `shift` pixels in from the outline's top left, both
// in their own colours: one quad draws what two passes would.
SDL_Surface* two_tone(SDL_Surface* ring, SDL_Surface* fill, int shift, Uint32 fill_rgb,
                      Uint32 ring_rgb) {
    const int w = std::max(ring->w, fill->w + shift), h = std::max(ring->h, fill->h + shift);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    auto alpha = [](const SDL_Surface* s, int x, int y) {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0.0f;
        return static_cast<float>(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x] >>
                                  24) /
               255.0f;
    };
    auto channel = [](Uint32 rgb, int at) { return static_cast<float>((rgb >> at) & 0xFF); };
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint32*>(out->pixels) + y * (out->pitch / 4);
        for (int x = 0; x < w; ++x) {
            const float f = alpha(fill, x - shift, y - shift), r = alpha(ring, x, y) * (1.0f - f);
            const float a = f + r;
            Uint32 px = 0;
            if (a > 0.0f) {
                px = Uint32{to_byte(a)} << 24;
                for (int at : {16, 8, 0}) {
                    const float v = (channel(fill_rgb, at) * f + channel(ring_rgb, at) * r) / a;
                    px |= Uint32{static_cast<Uint8>(std::clamp(v, 0.0f, 255.0f) + 0.5f)} << at;
                }
            }
            row[x] = px;
        }
    }
    return out;
}

bool is_cjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

bool is_digit(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19);
}

// Signs and the times sign, which stay with the number after them.
bool is_sign(char32_t c) {
    return c == '+' || c == '-' || c == 0x2212 || c == 0xFF0B || c == 0xFF0D || c == 0xB1 ||
           c == 0xD7;
}

// Units and counters that read as part of the number before them.
bool is_unit(char32_t c) {
    static constexpr std::u32string_view kUnits =
        U"%％‰°秒分级倍个点米次层度格发把颗枚名只条万亿千百";
    return kUnits.find(c) != std::u32string_view::npos || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
}

bool is_point(char32_t c) {
    return c == '.' || c == ',' || c == 0xFF0E;
}

// Punctuation that may not start a line (a comma or full stop alone at a line's head reads
// as a fault), and punctuation that may not end one.
bool is_closing(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、；：？！）」』》〉】〕…—・,.;:?!)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}

bool is_opening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『《〈【〔“‘([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

// A short bare number that ends the text ("数量2"): alone on the last line it reads as a
// stray figure, so it goes down with the character before it.
bool ends_in_short_number(const std::vector<char32_t>& cps, std::size_t k) {
    std::size_t j = k;
    while (j < cps.size() && (is_digit(cps[j]) || is_point(cps[j]))) ++j;
    return j - k <= 2 && (j == cps.size() || cps[j] == '\n');
}

// No line may break between cps[k - 1] and cps[k]: inside a number ("0.02", "1,000"), before
// its unit ("10%"), after its sign ("-0.5", "-.5"), before closing punctuation or after
// opening punctuation, or before a short number that ends the text.
bool joined(const std::vector<char32_t>& cps, std::size_t k) {
    const char32_t a = cps[k - 1], b = cps[k];
    if (is_cjk(a) || is_cjk(b)) {
        if (is_closing(b) || is_opening(a)) return true;
    }
    if (is_cjk(a) && is_digit(b) && ends_in_short_number(cps, k)) return true;
    const char32_t before = k >= 2 ? cps[k - 2] : 0;
    const char32_t after = k + 1 < cps.size() ? cps[k + 1] : 0;
    if (is_digit(a)) return is_digit(b) || is_unit(b) || (is_point(b) && is_digit(after));
    if (is_sign(a)) return is_digit(b) || (is_point(b) && is_digit(after));
    if (is_point(a)) return is_digit(b) && (is_digit(before) || is_sign(before));
    return false;
}

constexpr std::size_t kNoBreak = SIZE_MAX;

// Where the line starting at cps[begin] and overflowing at cps[to] should end, as the index
// that starts the next line, looking no further back than `from`: the last place after a
// space or beside a CJK character, else the last place that is not inside a number (a long
// Latin word), else kNoBreak (the number overflows the line).
std::size_t break_before(const std::vector<char32_t>& cps, std::size_t begin, std::size_t from,
                         std::size_t to) {
    std::size_t fallback = kNoBreak;
    for (std::size_t k = to; k > from; --k) {
        if (joined(cps, k)) continue;
        const char32_t a = cps[k - 1];
        if ((a == ' ' && k - 1 > begin) || is_cjk(a) || is_cjk(cps[k])) return k;
        if (fallback == kNoBreak) fallback = k;
    }
    return fallback;
}

}  // namespace

void wrap_text(const std::vector<char32_t>& cps, const std::vector<float>& advances,
               float max_width, std::vector<TextLine>& lines) {
    lines.clear();
    std::size_t begin = 0;
    float width = 0;
    // No break at all can fall in (begin, searched]: a search there found none.
    std::size_t searched = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == '\n') {
            lines.push_back(TextLine{begin, i, width});
            begin = searched = i + 1;
            width = 0;
            continue;
        }
        // A space may hang past the edge; the break comes after it.
        if (max_width > 0 && width + advances[i] > max_width && i > begin && c != ' ') {
            std::size_t at = break_before(cps, begin, std::max(begin, searched), i);
            if (at == kNoBreak) {
                searched = i;
            } else {
                std::size_t end = at;
                if (cps[at - 1] == ' ' && at - 1 > begin) --end;  // the space is dropped
                float kept = 0;
                for (std::size_t k = begin; k < end; ++k) kept += advances[k];
                lines.push_back(TextLine{begin, end, kept});
                width = 0;
                for (std::size_t k = at; k < i; ++k) width += advances[k];
                begin = at;
            }
        }
        width += advances[i];
    }
    lines.push_back(TextLine{begin, cps.size(), width});
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string font_path)
    : renderer_(renderer), font_path_(std::move(font_path)) {
    if (!TTF_WasInit() && TTF_Init() != 0) font_path_.clear();
    page_side_ = kPageSize;
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        // 0: no limit (the software renderer).
        for (int most : {info.max_texture_width, info.max_texture_height}) {
            if (most > 0) page_side_ = std::min(page_side_, most);
        }
    }
}

TextRenderer::~TextRenderer() {
    for (auto& [size, f] : fonts_) {
        if (f) TTF_CloseFont(f);
    }
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
}

TTF_Font* TextRenderer::font(int size, int outline) {
    const int key = size | (outline << 16);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = font_path_.empty() ? nullptr : TTF_OpenFont(font_path_.c_str(), size);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

bool TextRenderer::place(int w, int h, int& page, SDL_Rect& at) {
    if (w > page_side_ || h > page_side_) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!pages_.empty()) {
            Page& p = pages_.back();
            if (p.shelf_x + w > page_side_) {
                p.shelf_x = 0;
                p.shelf_y += p.shelf_h + 1;
                p.shelf_h = 0;
            }
            if (p.shelf_y + h <= page_side_) {
                at = SDL_Rect{p.shelf_x, p.shelf_y, w, h};
                p.shelf_x += w + 1;
                p.shelf_h = std::max(p.shelf_h, h);
                page = static_cast<int>(pages_.size()) - 1;
                return true;
            }
        }
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, page_side_, page_side_);
        if (!t) return false;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        std::vector<Uint32> clear(static_cast<std::size_t>(page_side_) * page_side_, 0);
        SDL_UpdateTexture(t, nullptr, clear.data(), page_side_ * 4);
        pages_.push_back(Page{t});
    }
    return false;
}

TextRenderer::Glyph& TextRenderer::glyph(int size, char32_t cp, int outline, int tone) {
    const std::uint64_t key = glyph_key(size, cp, outline, tone);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (TTF_Font* f = font(size, outline)) {
        if (outline == 0 && !TTF_GlyphIsProvided32(f, cp) && cp != ' ') ++missing_;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) {
            g.min_x = minx;
            g.max_y = maxy;
            g.advance = adv;
        }
    }
    return glyphs_.emplace(key, g).first->second;
}

const TextRenderer::Glyph& TextRenderer::drawn_glyph(int size, char32_t cp, int outline, int tone) {
    Glyph& g = glyph(size, cp, outline, tone);
    if (g.made) return g;
    // Numbers change every frame (damage numbers popping through sizes, counters): the first
    // digit of a size readies them all, so later numbers of that size rasterise nothing.
    if (cp >= '0' && cp <= '9') {
        for (char32_t d : kNumberGlyphs) {
            if (d != cp) make_glyph(glyph(size, d, outline, tone), size, d, outline, tone);
        }
    }
    make_glyph(g, size, cp, outline, tone);
    return g;
}

int TextRenderer::tone(Color fill, Color outline) {
    const std::pair<Uint32, Uint32> t{rgb_of(fill), rgb_of(outline)};
    auto it = std::find(tones_.begin(), tones_.end(), t);
    if (it != tones_.end()) return static_cast<int>(it - tones_.begin()) + 1;
    if (tones_.size() >= kMaxTones) return 0;
    tones_.push_back(t);
    return static_cast<int>(tones_.size());
}

void TextRenderer::make_glyph(Glyph& g, int size, char32_t cp, int outline, int tone) {
    if (g.made) return;
    g.made = true;
    ++made_;
    TTF_Font* f = font(size, outline);
    if (!f || cp == ' ') return;
    SDL_Surface* argb = argb_glyph(f, cp);
    if (argb && tone > 0) {
        SDL_Surface* fill = font(size) ? argb_glyph(font(size), cp) : nullptr;
        SDL_Surface* both =
            fill ? two_tone(argb, fill, outline, tones_[static_cast<std::size_t>(tone) - 1].first,
                            tones_[static_cast<std::size_t>(tone) - 1].second)
                 : nullptr;
        if (fill) SDL_FreeSurface(fill);
        SDL_FreeSurface(argb);
        argb = both;
    }
    if (argb && place(argb->w, argb->h, g.page, g.src)) {
        SDL_UpdateTexture(pages_[g.page].texture, &g.src, argb->pixels, argb->pitch);
    }
    if (argb) SDL_FreeSurface(argb);
}

TextRenderer::PageImage TextRenderer::white_block() {
    if (white_.texture) return white_;
    constexpr int kSide = 4;
    int page = -1;
    SDL_Rect at{};
    if (!place(kSide, kSide, page, at)) return {};
    const std::vector<Uint32> white(kSide * kSide, 0xFFFFFFFFu);
    SDL_UpdateTexture(pages_[static_cast<std::size_t>(page)].texture, &at, white.data(), kSide * 4);
    // Filtering at the inner square's edge reads the outer ring, white too.
    white_ = PageImage{pages_[static_cast<std::size_t>(page)].texture,
                       SDL_Rect{at.x + 1, at.y + 1, kSide - 2, kSide - 2}};
    return white_;
}

const TextRenderer::PageImage* TextRenderer::find_image(const std::string& key) const {
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : &it->second;
}

TextRenderer::PageImage TextRenderer::add_image(const std::string& key, SDL_Surface* made) {
    PageImage& out = images_[key];
    out = {};
    if (!made) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(made, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(made);
    if (!s) return out;
    int page = -1;
    SDL_Rect at{};
    if (s->w <= kMaxImageSide && s->h <= kMaxImageSide && s->w * s->h <= kMaxImageArea &&
        place(s->w + 2, s->h + 2, page, at)) {
        // Each texel of the border repeats the nearest edge texel, as clamping to the edge
        // of a texture of its own would.
        const int w = s->w + 2, h = s->h + 2;
        std::vector<Uint32> framed(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            const int sy = std::clamp(y - 1, 0, s->h - 1);
            const auto* row = static_cast<const Uint32*>(s->pixels) + sy * (s->pitch / 4);
            for (int x = 0; x < w; ++x) {
                framed[static_cast<std::size_t>(y * w + x)] = row[std::clamp(x - 1, 0, s->w - 1)];
            }
        }
        SDL_Texture* t = pages_[static_cast<std::size_t>(page)].texture;
        SDL_UpdateTexture(t, &at, framed.data(), w * 4);
        out = PageImage{t, SDL_Rect{at.x + 1, at.y + 1, s->w, s->h}};
    }
    SDL_FreeSurface(s);
    return out;
}

void TextRenderer::layout(const std::vector<char32_t>& cps, int size, float max_width,
                          std::vector<TextLine>& lines) {
    scratch_advances_.clear();
    for (char32_t c : cps) scratch_advances_.push_back(static_cast<float>(glyph(size, c).advance));
    wrap_text(cps, scratch_advances_, max_width, lines);
}

int TextRenderer::scaled(int size) const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale_)));
}

Vec2 TextRenderer::measure(std::string_view text, int size, float max_width) {
    size = scaled(size);
    TTF_Font* f = font(size);
    if (!f) return {};
    scratch_cps_ = utf8::decode(text);
    layout(scratch_cps_, size, max_width, scratch_lines_);
    float w = 0;
    for (const TextLine& l : scratch_lines_) w = std::max(w, l.width);
    return {w, static_cast<float>(TTF_FontLineSkip(f)) * static_cast<float>(scratch_lines_.size())};
}

float TextRenderer::draw(std::string_view text, int size, Color color, const Box& box,
                         int outline_px, Color outline) {
    size = scaled(size);
    if (outline_px > 0) outline_px = scaled(outline_px);
    TTF_Font* f = font(size);
    if (!f || text.empty()) return 0;
    scratch_cps_.clear();
    for (std::size_t i = 0; i < text.size();) scratch_cps_.push_back(utf8::next(text, i));
    layout(scratch_cps_, size, box.wrap ? box.rect.w : 0.0f, scratch_lines_);
    const float height =
        static_cast<float>(TTF_FontLineSkip(f)) * static_cast<float>(scratch_lines_.size());
    const float top = box.rect.y + (box.center_vertically ? (box.rect.h - height) * 0.5f : 0.0f);
    if (outline_px > 0 && outline.a > 0.0f) {
        // Fading together (damage numbers), text and ring are one glyph in both colours, drawn
        // once; that reads cleaner than two passes too, where a faded ring shows through the fill.
        if (outline.a == color.a) {
            if (const int t = tone(color, outline); t > 0) {
                draw_glyphs(size, outline_px, Color{1, 1, 1, color.a}, top, box, t);
                return height;
            }
        }
        draw_glyphs(size, outline_px, outline, top, box);
    }
    draw_glyphs(size, 0, color, top, box);
    return height;
}

// The laid-out lines of scratch_cps_; an outlined glyph sits `outline` pixels up and left of
// the plain one, since it is that much larger each side.
void TextRenderer::draw_glyphs(int size, int outline, Color color, float top, const Box& box,
                               int tone) {
    const float skip = static_cast<float>(TTF_FontLineSkip(font(size)));
    const Uint8 r = to_byte(color.r), g = to_byte(color.g), b = to_byte(color.b),
                a = to_byte(color.a);
    const float shift = static_cast<float>(outline);
    float y = top;
    for (const TextLine& line : scratch_lines_) {
        float x = box.rect.x;
        if (box.align == TextAlign::Centre) x += (box.rect.w - line.width) * 0.5f;
        if (box.align == TextAlign::Right) x += box.rect.w - line.width;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const char32_t cp = scratch_cps_[i];
            const Glyph& gl = drawn_glyph(size, cp, outline, tone);
            if (gl.page >= 0) {
                Page& p = pages_[gl.page];
                // A glyph surface spans the font's full line height from its top.
                SDL_FRect dst{std::floor(x) - shift, std::floor(y) - shift,
                              static_cast<float>(gl.src.w), static_cast<float>(gl.src.h)};
                if (batch_) {
                    batch_->copy(p.texture, &gl.src, dst, SDL_Color{r, g, b, a});
                } else {
                    SDL_SetTextureColorMod(p.texture, r, g, b);
                    SDL_SetTextureAlphaMod(p.texture, a);
                    SDL_RenderCopyF(renderer_, p.texture, &gl.src, &dst);
                }
                ++quads_;
                quad_area_ += static_cast<double>(dst.w) * static_cast<double>(dst.h);
            }
            // Advances come from the plain font, so both passes share one layout.
            x += static_cast<float>(glyph(size, cp).advance);
        }
        y += skip;
    }
}

}  // namespace engine
