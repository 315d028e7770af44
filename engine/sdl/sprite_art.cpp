/*
 * Turns JSON sprite descriptions into lists of shapes, paints those in software, and keeps the
 * resulting textures. parse_sprite_file checks counts and ranges as it reads and gives up at the
 * first fault, with the place in its message. rasterise paints a sprite's shapes in list order
 * onto an ARGB surface, upright, mirrored or turned, by mapping surface pixels back into the art.
 * SpriteCache stores the art by name and makes textures when they are first asked for. Turned
 * textures live under a byte budget, with the map, the recency list and the byte total changing
 * together.
 */
#include "engine/sdl/sprite_art.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

#include "engine/core/field_range.h"

namespace engine {
namespace {

using nlohmann::json;

// Samples along each side of a texel: 4 by 4 makes 16, so an edge's coverage comes in steps of
// 1/16.
constexpr int kSamples = 4;
// Largest side of a sprite and largest glyph size. The error messages spell the number out, so
// they have to follow any change.
constexpr float kMaxSize = 2048.0f;

// What a sprite may hold (docs/content.md says why). Painting costs each shape a pass over
// every texel, and a polygon a test per point, so their counts are bounded too.
constexpr FieldRange kRanges[] = {
    {"pixels_per_unit", 1, 4096},
    {"shapes", 0, 32},
    {"polygon", 3, 64},
    {"x", -4096, 4096},
    {"y", -4096, 4096},
    {"w", 0, 4096},
    {"h", 0, 4096},
    {"corner", 0, 2048},
    {"r", 0, 4096},
    {"thickness", 0, 4096},
};

// The meaning of each number a shape kind lists, by position: the row of kRanges it obeys.
constexpr std::string_view kRectFields[] = {"x", "y", "w", "h"};
constexpr std::string_view kCircleFields[] = {"x", "y", "r"};
constexpr std::string_view kRingFields[] = {"x", "y", "r", "thickness"};
constexpr std::string_view kPointFields[] = {"x", "y"};

// Checks numbers[i] against the row named fields[i]; `why` names "<field>[i]".
bool in_ranges(std::string_view field, const std::vector<float>& numbers,
               std::span<const std::string_view> fields, std::string& why) {
    // Pairs numbers with names by position and stops at the shorter list.
    for (std::size_t i = 0; i < numbers.size() && i < fields.size(); ++i) {
        // find_range's result is used unchecked, which holds because each name in the field tables
        // has a row in kRanges. A new field needs its row there first.
        if (auto fault = range_fault(*find_range(kRanges, fields[i]), numbers[i])) {
            why = std::string(field) + "[" + std::to_string(i) + "]: " + *fault;
            return false;
        }
    }
    return true;
}

// A list's length against its row, before anything is read from it.
bool count_in_range(std::string_view field, std::size_t n, std::string& why) {
    auto fault = count_fault(*find_range(kRanges, field), n);
    if (fault) why = std::string(field) + ": " + *fault;
    return !fault;
}

// A JSON number a float holds: anything else would be cast out of range later.
bool number(const json& j, float& out) {
    if (!j.is_number()) return false;
    // Read as a double first, so that a value such as 1e300 is seen and refused; as a float it
    // would already be out of range.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Succeeds on an array of exactly n numbers. After a failure `out` may hold part of them, so
// callers use it just on success.
bool numbers(const json& j, std::size_t n, std::vector<float>& out) {
    if (!j.is_array() || j.size() != n) return false;
    out.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        if (!number(j[i], out[i])) return false;
    }
    return true;
}

// An optional number field: absent keeps `out`.
bool optional_number(const json& j, const char* key, float& out) {
    // Absent counts as success and leaves the caller's default. A field that is there but is no
    // usable number fails.
    auto it = j.find(key);
    return it == j.end() || number(*it, out);
}

bool parse_shape(const json& j, SpriteShape& s, std::string& why) {
    if (!j.is_object()) {
        why = "a shape must be an object";
        return false;
    }
    // White unless a colour is given. A value that is not a string ends as nullopt, like a
    // malformed one, so both get the same message.
    std::optional<Color> color = Color{1, 1, 1, 1};
    if (auto it = j.find("color"); it != j.end()) {
        color = it->is_string() ? parse_color(it->get_ref<const std::string&>()) : std::nullopt;
    }
    if (!color) {
        why = "color must be #rrggbb or #rrggbbaa";
        return false;
    }
    s.color = *color;
    if (j.contains("rect")) {
        s.kind = SpriteShape::Kind::Rect;
        // The comma operator sets the message and returns false in one statement; the same form is
        // used for the other kinds.
        if (!numbers(j["rect"], 4, s.v)) return why = "rect needs [x, y, w, h]", false;
        if (!in_ranges("rect", s.v, kRectFields, why)) return false;
        float corner = 0.0f;
        if (!optional_number(j, "corner", corner)) return why = "corner must be a number", false;
        if (auto fault = range_fault(*find_range(kRanges, "corner"), corner)) {
            return why = "corner: " + *fault, false;
        }
        // Goes in as v[4], after the four listed numbers have been checked by position. It is 0
        // for square corners, as inside reads v[4] for each rect.
        s.v.push_back(corner);
    } else if (j.contains("circle")) {
        s.kind = SpriteShape::Kind::Circle;
        if (!numbers(j["circle"], 3, s.v)) return why = "circle needs [cx, cy, r]", false;
        if (!in_ranges("circle", s.v, kCircleFields, why)) return false;
    } else if (j.contains("ring")) {
        s.kind = SpriteShape::Kind::Ring;
        if (!numbers(j["ring"], 4, s.v)) return why = "ring needs [cx, cy, r, thickness]", false;
        if (!in_ranges("ring", s.v, kRingFields, why)) return false;
    } else if (j.contains("polygon")) {
        s.kind = SpriteShape::Kind::Polygon;
        const json& pts = j["polygon"];
        if (!pts.is_array() || pts.size() < 3) return why = "polygon needs 3+ points", false;
        // Checked before the points are read, so an overlong list is refused without walking it.
        if (!count_in_range("polygon", pts.size(), why)) return false;
        std::vector<float> xy;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const json& p = pts[i];
            if (!numbers(p, 2, xy)) return why = "polygon points are [x, y]", false;
            if (!in_ranges("polygon[" + std::to_string(i) + "]", xy, kPointFields, why)) {
                return false;
            }
            s.points.push_back({xy[0], xy[1]});
        }
    } else if (j.contains("glyph")) {
        s.kind = SpriteShape::Kind::Glyph;
        if (!j["glyph"].is_string()) return why = "glyph must be a string", false;
        s.text = j["glyph"].get<std::string>();
        auto center = j.find("center");
        if (center == j.end() || !numbers(*center, 2, s.v)) {
            return why = "glyph needs center [cx, cy]", false;
        }
        if (!in_ranges("center", s.v, kPointFields, why)) return false;
        float size = 0.0f;
        auto it = j.find("size");
        if (it == j.end() || !number(*it, size) || size < 1 || size > kMaxSize) {
            return why = "glyph size must be a number within 1..2048", false;
        }
        // Becomes v[2], which rasterise cuts to a whole font size.
        s.v.push_back(size);
    } else {
        why = "shape kind must be rect, circle, ring, polygon or glyph";
        return false;
    }
    return true;
}

// Where the JSON reader stopped, as a field path ("sprite 'a': shapes[2].rect[1]"), for
// errors it finds before there is a document to walk: syntax, and numbers beyond a double.
class ReaderErrorPlace final : public nlohmann::json_sax<json> {
public:
    // Keeps a view, not a copy, so the text must outlive this object.
    explicit ReaderErrorPlace(std::string_view text) : text_(text) {}

    const std::string& message() const { return message_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& k) override {
        // A key arrives just inside an open object, so there is a frame to put it in.
        frames_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // 406: a number that overflows a double.
        const char* what = ex.id == 406 ? "number out of range" : "not valid JSON";
        message_ = path() + what + " (line " + std::to_string(line_of(position)) + ")";
        return false;
    }

private:
    struct Frame {
        bool array = false;
        std::size_t index = 0;
        std::string key;  // empty between an object's members
    };

    // Marks one value as finished in the innermost container: an array moves on to its next index,
    // and an object forgets the key, so that a later error is not blamed on a member already read.
    bool value() {
        if (!frames_.empty()) {
            Frame& f = frames_.back();
            if (f.array) ++f.index;
            f.key.clear();
        }
        return true;
    }
    bool open(bool array) {
        frames_.push_back(Frame{array, 0, {}});
        return true;
    }
    bool close() {
        // The closed container is itself a value of its parent, so the parent is advanced once it
        // is popped. After the first shape closes, the shapes array stands at index 1.
        frames_.pop_back();
        return value();
    }
    std::string path() const {
        std::string out;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            // The outermost object's keys are sprite names, so this level is written as a name and
            // not as a path step.
            if (i == 0) {
                if (!f.key.empty()) out = "sprite '" + f.key + "': ";
                continue;
            }
            if (f.array) {
                out += "[" + std::to_string(f.index) + "]";
            } else if (!f.key.empty()) {
                out += (i > 1 ? "." : "") + f.key;
            } else {
                // An object between members has no key to add, so the path stops at what encloses
                // it.
                break;
            }
        }
        // The sprite prefix already ends in a colon and a space; just a path that goes on to a
        // field needs the separator.
        if (!out.empty() && out.back() != ' ') out += ": ";
        return out;
    }
    std::size_t line_of(std::size_t position) const {
        // The clamp keeps the count inside the text when the reader reports a position past its
        // end. Lines count from 1.
        position = std::min(position, text_.size());
        return 1 + static_cast<std::size_t>(std::count(
                       text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    }

    std::string_view text_;
    std::vector<Frame> frames_;
    std::string message_;
};

// Whether a point in art pixels belongs to the shape. Glyphs answer false, as rasterise paints
// them from a surface of their own.
bool inside(const SpriteShape& s, float x, float y) {
    const auto& v = s.v;
    switch (s.kind) {
        case SpriteShape::Kind::Rect: {
            // The corner is held to half the shorter side, so a 10 x 4 rect with corner 8 gets
            // radius 2.
            float r = std::min({v[4], v[2] * 0.5f, v[3] * 0.5f});
            if (x < v[0] || y < v[1] || x >= v[0] + v[2] || y >= v[1] + v[3]) return false;
            if (r <= 0) return true;
            // The nearest point of the rect shrunk by r. In a 10 x 10 rect at the origin with
            // corner 3, the point (1, 1) is measured from (3, 3): squared distance 8 is within 9,
            // so it is in. The point (0.5, 0.5) gives 12.5 and is out.
            float cx = std::clamp(x, v[0] + r, v[0] + v[2] - r);
            float cy = std::clamp(y, v[1] + r, v[1] + v[3] - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        }
        case SpriteShape::Kind::Circle:
            return (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]) <= v[2] * v[2];
        case SpriteShape::Kind::Ring: {
            float d2 = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
            // A thickness of r or more leaves no hole, and the ring is a full disc.
            float inner = std::max(0.0f, v[2] - v[3]);
            return d2 <= v[2] * v[2] && d2 >= inner * inner;
        }
        case SpriteShape::Kind::Polygon: {
            // Even-odd rule: each edge crossed to the right of the point flips the answer, so
            // areas a polygon covers twice are left empty. A level edge has both ends on one side
            // of y and is passed over, which also keeps the division from being by zero.
            bool in = false;
            const auto& p = s.points;
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                if ((p[i].y > y) != (p[j].y > y) &&
                    x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) {
                    in = !in;
                }
            }
            return in;
        }
        case SpriteShape::Kind::Glyph:
            return false;
    }
    return false;
}

// A lower bound on the distance from a point to the shape's edge, in art pixels: a texel whose
// centre is further than its samples reach lies wholly on one side, and one test paints it.
float edge_distance(const SpriteShape& s, float x, float y) {
    const auto& v = s.v;
    switch (s.kind) {
        case SpriteShape::Kind::Rect: {
            float r = std::max(0.0f, std::min({v[4], v[2] * 0.5f, v[3] * 0.5f}));
            // qx and qy are how far the point lies beyond the rect shrunk by r, negative when
            // within it. For a square-cornered 10 x 4 rect, its centre gives -5 and -2; the
            // larger, -2, says the nearest edge is 2 away.
            float qx = std::fabs(x - (v[0] + v[2] * 0.5f)) - (v[2] * 0.5f - r);
            float qy = std::fabs(y - (v[1] + v[3] * 0.5f)) - (v[3] * 0.5f - r);
            float out = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return std::fabs(out + std::min(std::max(qx, qy), 0.0f) - r);
        }
        case SpriteShape::Kind::Circle:
            return std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]);
        case SpriteShape::Kind::Ring: {
            float d = std::hypot(x - v[0], y - v[1]);
            // The nearer of the two rims. Without a hole the inner radius is 0 and the distance
            // can come out too small near the centre, which costs extra samples there but does not
            // change the picture.
            return std::min(std::fabs(d - v[2]), std::fabs(d - std::max(0.0f, v[2] - v[3])));
        }
        case SpriteShape::Kind::Polygon: {
            float best = std::numeric_limits<float>::max();
            const auto& p = s.points;
            for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
                Vec2 ab = p[i] - p[j], ap = Vec2{x, y} - p[j];
                float len2 = ab.x * ab.x + ab.y * ab.y;
                // Where the nearest point falls along the edge, held to its ends. Two equal points
                // have length 0, and t = 0 then measures to that point.
                float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
                best = std::min(best, std::hypot(ap.x - ab.x * t, ap.y - ab.y * t));
            }
            return best;
        }
        case SpriteShape::Kind::Glyph:
            break;
    }
    // Zero is a valid lower bound for anything, and makes a caller sample rather than skip.
    return 0.0f;
}

// A box holding every point inside() can accept, in the art's own pixels.
struct Bounds {
    float x0, y0, x1, y1;
};
Bounds bounds_of(const SpriteShape& s) {
    const auto& v = s.v;
    switch (s.kind) {
        case SpriteShape::Kind::Rect:
            return {v[0], v[1], v[0] + v[2], v[1] + v[3]};
        case SpriteShape::Kind::Circle:
        case SpriteShape::Kind::Ring:
            // A ring reaches as far as its outer radius, so its thickness plays no part.
            return {v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2]};
        case SpriteShape::Kind::Polygon: {
            // Starts inside out, so the first point sets all four sides. Parsed points stay within
            // 4096 of zero, well inside these limits.
            Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
            for (Vec2 p : s.points) {
                b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x),
                     std::max(b.y1, p.y)};
            }
            return b;
        }
        case SpriteShape::Kind::Glyph:
            break;
    }
    return {0, 0, 0, 0};
}

// Source-over blend of a straight-alpha colour into an ARGB pixel.
void blend(Uint32& px, float r, float g, float b, float a) {
    if (a <= 0) return;
    float da = static_cast<float>(px >> 24) / 255.0f;
    float dr = static_cast<float>((px >> 16) & 0xFF) / 255.0f;
    float dg = static_cast<float>((px >> 8) & 0xFF) / 255.0f;
    float db = static_cast<float>(px & 0xFF) / 255.0f;
    // The alpha of the two layers together. The mixed colour is divided by it, since the pixel
    // stores colour not multiplied by alpha. White at 0.5 over opaque black gives alpha 1 and 0.5
    // in each channel, stored as 128.
    float oa = a + da * (1 - a);
    auto mix = [&](float s, float d) { return oa > 0 ? (s * a + d * da * (1 - a)) / oa : 0.0f; };
    auto byte = [](float v) {
        return static_cast<Uint32>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    px = byte(oa) << 24 | byte(mix(r, dr)) << 16 | byte(mix(g, dg)) << 8 | byte(mix(b, db));
}

}  // namespace

// Takes "#" and 6 or 8 hex digits of either case; without the last pair alpha is 255. "#ff8000"
// gives 255, 128, 0, 255, each then divided by 255.
std::optional<Color> parse_color(const std::string& t) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
    auto hex = [&](std::size_t i) -> int {
        auto d = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = d(t[i]), lo = d(t[i + 1]);
        // -1 cannot come from two valid digits, so it marks a bad pair for the check below.
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    };
    int c[4] = {hex(1), hex(3), hex(5), t.size() == 9 ? hex(7) : 255};
    for (int x : c) {
        if (x < 0) return std::nullopt;
    }
    return Color{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

std::optional<std::vector<SpriteArt>> parse_sprite_file(const std::string& text,
                                                        std::string& error) {
    // Parses without exceptions; a failure gives a discarded value that says nothing of the place.
    // The text is then read a second time through ReaderErrorPlace just to build the message, so
    // valid files pay for one pass.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        ReaderErrorPlace place(text);
        json::sax_parse(text, &place);
        error = place.message().empty() ? "not valid JSON" : place.message();
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "not a JSON object of sprites";
        return std::nullopt;
    }
    std::vector<SpriteArt> out;
    for (auto& [name, j] : root.items()) {
        const std::string where = "sprite '" + name + "': ";
        SpriteArt art;
        art.name = name;
        if (!j.is_object()) {
            error = where + "must be an object";
            return std::nullopt;
        }
        std::vector<float> size;
        auto size_field = j.find("size");
        // The order matters: size[0] and size[1] exist once numbers has succeeded.
        if (size_field == j.end() || !numbers(*size_field, 2, size) || size[0] < 1 || size[1] < 1 ||
            size[0] > kMaxSize || size[1] > kMaxSize) {
            error = where + "size must be [w, h] within 1..2048";
            return std::nullopt;
        }
        // Fractions are cut, so 33.7 becomes 33. The check above keeps the result at 1 or more.
        art.width = static_cast<int>(size[0]);
        art.height = static_cast<int>(size[1]);
        if (!optional_number(j, "pixels_per_unit", art.pixels_per_unit) ||
            !(art.pixels_per_unit > 0)) {
            error = where + "pixels_per_unit must be a positive number";
            return std::nullopt;
        }
        // Narrower than the test for a positive number above: 0.5 passes that one and is refused
        // here. The bound also keeps make's division to world units from blowing up.
        if (auto fault =
                range_fault(*find_range(kRanges, "pixels_per_unit"), art.pixels_per_unit)) {
            error = where + "pixels_per_unit: " + *fault;
            return std::nullopt;
        }
        auto shapes = j.find("shapes");
        if (shapes == j.end() || !shapes->is_array()) {
            error = where + "shapes must be a list";
            return std::nullopt;
        }
        // An empty list is allowed and gives a fully transparent sprite.
        if (std::string why; !count_in_range("shapes", shapes->size(), why)) {
            error = where + why;
            return std::nullopt;
        }
        for (std::size_t i = 0; i < shapes->size(); ++i) {
            SpriteShape s;
            std::string why;
            if (!parse_shape((*shapes)[i], s, why)) {
                // Joins onto what parse_shape found, giving for example "sprite 'a': shapes[2]:
                // rect[1]: " and the fault.
                error = where + "shapes[" + std::to_string(i) + "]: " + why;
                return std::nullopt;
            }
            art.shapes.push_back(std::move(s));
        }
        out.push_back(std::move(art));
    }
    return out;
}

// Returns a new surface that the caller frees, or null when none can be made. `white` swaps the
// colours for white and keeps the alpha. `mirrored` flips the art left to right, and `degrees`
// then turns it clockwise about its centre on a surface sized to hold the result.
SDL_Surface* rasterise(const SpriteArt& art, bool white, const GlyphPainter& glyphs, bool mirrored,
                       float degrees) {
    const float width = static_cast<float>(art.width), height = static_cast<float>(art.height);
    const float turn = degrees * kDegToRad;
    // Exactly 1 and 0 when upright, so pixels map to the art without rounding and glyph texels are
    // copied unblurred.
    const float c = degrees == 0.0f ? 1.0f : std::cos(turn);
    const float s = degrees == 0.0f ? 0.0f : std::sin(turn);
    const Vec2 mid{width * 0.5f, height * 0.5f};
    // Its own inverse, so it serves in both directions: in art 100 wide, 30 goes to 70 and 70 back
    // to 30.
    auto art_x = [&](float x) { return mirrored ? width - x : x; };
    // Glyphs first: their size bounds the turned surface as the shapes' do.
    std::vector<SDL_Surface*> glyph_surfaces;  // by shape, only when there are glyphs
    for (std::size_t i = 0; i < art.shapes.size(); ++i) {
        const SpriteShape& sh = art.shapes[i];
        if (sh.kind != SpriteShape::Kind::Glyph || !glyphs) continue;
        // Sized to the shape list at the first glyph, so that an index means the same shape in
        // both. Readers test the index first, as the vector stays empty without glyphs.
        glyph_surfaces.resize(art.shapes.size(), nullptr);
        if (SDL_Surface* gs = glyphs(sh.text, static_cast<int>(sh.v[2]))) {
            // Converted so that alpha sits in the top byte, where the sampling below reads it. If
            // this fails the entry is null and the glyph is skipped.
            glyph_surfaces[i] = SDL_ConvertSurfaceFormat(gs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(gs);
        }
    }
    auto glyph_origin = [&](const SpriteShape& sh, const SDL_Surface* g) {
        // Only the place is mirrored: the character itself must stay readable.
        return Vec2{static_cast<float>(std::lround(art_x(sh.v[0]) - g->w * 0.5f)),
                    static_cast<float>(std::lround(sh.v[1] - g->h * 0.5f))};
    };
    int out_w = art.width, out_h = art.height;
    if (degrees != 0.0f) {
        // The turned art's bounding box, or the square round everything painted when that is
        // smaller (a star's empty corners turn into the box too). The small margin keeps a
        // right angle from growing a row of empty pixels through rounding.
        float reach = 0.0f;
        // The farthest painted point from the centre. Turning does not change that distance, so
        // one figure does for any angle.
        auto reach_to = [&](float x, float y) {
            reach = std::max(reach, std::hypot(x - mid.x, y - mid.y));
        };
        for (std::size_t i = 0; i < art.shapes.size(); ++i) {
            const SpriteShape& sh = art.shapes[i];
            if (sh.kind == SpriteShape::Kind::Polygon) {
                for (Vec2 p : sh.points) reach_to(art_x(p.x), p.y);
                continue;
            }
            Bounds b = bounds_of(sh);
            if (const SDL_Surface* g = i < glyph_surfaces.size() ? glyph_surfaces[i] : nullptr) {
                Vec2 o = glyph_origin(sh, g);
                b = {o.x, o.y, o.x + static_cast<float>(g->w), o.y + static_cast<float>(g->h)};
            } else if (sh.kind == SpriteShape::Kind::Glyph) {
                // A glyph without a surface paints nothing and must not widen the result.
                continue;
            } else {
                // Mirroring swaps the left and right ends. That does no harm, as just the corners
                // are used here, and span_of sorts them where the same swap is made below.
                b = {art_x(b.x0), b.y0, art_x(b.x1), b.y1};
            }
            for (float x : {b.x0, b.x1}) {
                for (float y : {b.y0, b.y1}) reach_to(x, y);
            }
        }
        // Side of the square round the reach. In 100 x 100 art whose points stay within 40 of the
        // centre, a turn of 45 degrees gives a bounding box of 142 but a square of 80, and 80 is
        // used.
        const float round = std::ceil(2.0f * reach - 1e-3f);
        // The floor of 1 is for art without shapes: its reach is 0, and a surface still needs a
        // pixel.
        out_w = std::max(
            1, static_cast<int>(std::min(
                   round, std::ceil(width * std::fabs(c) + height * std::fabs(s) - 1e-3f))));
        out_h = std::max(
            1, static_cast<int>(std::min(
                   round, std::ceil(width * std::fabs(s) + height * std::fabs(c) - 1e-3f))));
    }
    const Vec2 out_mid{static_cast<float>(out_w) * 0.5f, static_cast<float>(out_h) * 0.5f};
    // A surface point to the point of the art as drawn (mirrored already), and back. Turned
    // clockwise on screen (y down), about the centre, as SDL_RenderCopyEx turns.
    auto to_art = [&](float x, float y) {
        // The turn undone. At 90 degrees c is 0 and s is 1, so the pixel 10 to the right of the
        // centre reads the art 10 above it: the top has moved to the right, which is clockwise.
        float dx = x - out_mid.x, dy = y - out_mid.y;
        return Vec2{mid.x + c * dx + s * dy, mid.y - s * dx + c * dy};
    };
    auto to_surface = [&](Vec2 p) {
        float dx = p.x - mid.x, dy = p.y - mid.y;
        return Vec2{out_mid.x + c * dx - s * dy, out_mid.y + s * dx + c * dy};
    };
    // The surface pixels that may touch a box of the drawn art.
    struct Span {
        int x0, y0, x1, y1;
    };
    auto span_of = [&](float x0, float y0, float x1, float y1) {
        // Turns the box's four corners and takes the box round them, one pixel wider on each side
        // against rounding and clamped to the surface. The upper ends are exclusive, so the loops
        // below stay within the pixels.
        float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
        for (Vec2 corner : {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x0, y1}, Vec2{x1, y1}}) {
            Vec2 q = to_surface(corner);
            lo_x = std::min(lo_x, q.x), hi_x = std::max(hi_x, q.x);
            lo_y = std::min(lo_y, q.y), hi_y = std::max(hi_y, q.y);
        }
        return Span{std::clamp(static_cast<int>(std::floor(lo_x)) - 1, 0, out_w),
                    std::clamp(static_cast<int>(std::floor(lo_y)) - 1, 0, out_h),
                    std::clamp(static_cast<int>(std::ceil(hi_x)) + 1, 0, out_w),
                    std::clamp(static_cast<int>(std::ceil(hi_y)) + 1, 0, out_h)};
    };
    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormat(0, out_w, out_h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) {
        // No shape will be painted, so the glyph surfaces are freed here; SDL_FreeSurface accepts
        // the null ones.
        for (SDL_Surface* g : glyph_surfaces) SDL_FreeSurface(g);
        return nullptr;
    }
    SDL_FillRect(surf, nullptr, 0);
    auto* px = static_cast<Uint32*>(surf->pixels);
    // The pitch is in bytes and may include padding, so rows are stepped by it and not by the
    // width.
    const int stride = surf->pitch / 4;
    // Later shapes are blended over earlier ones, so the order of the list is the order of the
    // layers.
    for (std::size_t i = 0; i < art.shapes.size(); ++i) {
        const SpriteShape& sh = art.shapes[i];
        float r = white ? 1 : sh.color.r, g = white ? 1 : sh.color.g, b = white ? 1 : sh.color.b;
        if (sh.kind == SpriteShape::Kind::Glyph) {
            SDL_Surface* argb = i < glyph_surfaces.size() ? glyph_surfaces[i] : nullptr;
            if (!argb) continue;
            const Vec2 origin = glyph_origin(sh, argb);
            const float ox = origin.x, oy = origin.y;
            const auto* src = static_cast<const Uint32*>(argb->pixels);
            auto alpha = [&](int x, int y) {
                // Beyond its surface a glyph is transparent, so the four-texel blend below fades
                // out at the border instead of reading outside it.
                if (x < 0 || y < 0 || x >= argb->w || y >= argb->h) return 0.0f;
                return static_cast<float>(src[y * (argb->pitch / 4) + x] >> 24) / 255.0f;
            };
            const Span box =
                span_of(ox, oy, ox + static_cast<float>(argb->w), oy + static_cast<float>(argb->h));
            for (int y = box.y0; y < box.y1; ++y) {
                for (int x = box.x0; x < box.x1; ++x) {
                    // Bilinear between the glyph's texel centres; upright, exactly one texel.
                    Vec2 q = to_art(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    // Half a texel off, so that whole numbers fall on texel centres. Upright with
                    // ox = 10, pixel 12 has its centre at 12.5 and gives u = 2 with no remainder:
                    // the glyph's texel 2 alone.
                    float u = q.x - ox - 0.5f, v = q.y - oy - 0.5f;
                    float fu = std::floor(u), fv = std::floor(v);
                    float tu = u - fu, tv = v - fv;
                    int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
                    float a = (alpha(iu, iv) * (1 - tu) + alpha(iu + 1, iv) * tu) * (1 - tv) +
                              (alpha(iu, iv + 1) * (1 - tu) + alpha(iu + 1, iv + 1) * tu) * tv;
                    blend(px[y * stride + x], r, g, b, a * sh.color.a);
                }
            }
            // Drawing was the last use of this surface, so it is freed here, one shape at a time.
            SDL_FreeSurface(argb);
            continue;
        }
        const Bounds bounds = bounds_of(sh);
        const Span box = span_of(art_x(bounds.x0), bounds.y0, art_x(bounds.x1), bounds.y1);
        for (int y = box.y0; y < box.y1; ++y) {
            for (int x = box.x0; x < box.x1; ++x) {
                Vec2 centre = to_art(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // The samples lie within 0.53 texels of the centre.
                if (edge_distance(sh, art_x(centre.x), centre.y) > 0.75f) {
                    // No edge is near, so the centre speaks for the whole texel and it is painted
                    // at full coverage or not at all.
                    if (inside(sh, art_x(centre.x), centre.y)) {
                        blend(px[y * stride + x], r, g, b, sh.color.a);
                    }
                    continue;
                }
                // Samples sit at 0.125, 0.375, 0.625 and 0.875 along each side. The corner ones
                // are 0.375 from the centre both ways, or 0.53 in all, hence the 0.75 above with
                // room for rounding.
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        Vec2 q = to_art(static_cast<float>(x) + (sx + 0.5f) / kSamples,
                                        static_cast<float>(y) + (sy + 0.5f) / kSamples);
                        hits += inside(sh, art_x(q.x), q.y);
                    }
                }
                if (hits) {
                    // The share of samples inside: 8 of 16 paints the shape's colour at half its
                    // alpha.
                    float cover = static_cast<float>(hits) / (kSamples * kSamples);
                    blend(px[y * stride + x], r, g, b, cover * sh.color.a);
                }
            }
        }
    }
    return surf;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, GlyphPainter glyphs)
    : renderer_(renderer), glyphs_(std::move(glyphs)) {}

// Runs while the renderer still exists, as SdlApp's teardown sees to.
SpriteCache::~SpriteCache() {
    for (auto* made : {&made_, &mirrored_}) {
        for (auto& [name, e] : *made) {
            if (e.flip) continue;  // shares the upright entry's textures
            if (e.normal) SDL_DestroyTexture(e.normal);
            if (e.white) SDL_DestroyTexture(e.white);
        }
    }
    for (auto& [key, t] : turned_) SDL_DestroyTexture(t.turned.texture);
}

void SpriteCache::add(std::vector<SpriteArt> art) {
    // Turned textures are keyed by the art they were made from, which may be replaced here.
    const std::size_t budget = turned_budget_;
    // A budget of 0 makes trim_turned throw out the turned textures; the old budget is then put
    // back. It has to happen before art_ changes, because a replaced sprite keeps its address and
    // old keys would match it.
    set_turned_budget(0);
    set_turned_budget(budget);
    for (auto& a : art) {
        std::string name = a.name;
        art_[name] = std::move(a);
    }
}

namespace {

// Only large art repays drawing round its hole; the scan is one pass over its texels.
constexpr int kInkBandMinSide = 128;
// A hole smaller than this share of the art's half side saves too few pixels.
constexpr float kInkBandMinHole = 0.5f;

// The nearest and farthest squared distance from the centre of a texel with any alpha.
void widen_ink_band(const SDL_Surface& s, float& near2, float& far2) {
    // Measured from the art's centre to texel centres. Distances stay squared here, and the caller
    // takes the two roots once at the end.
    const float cx = static_cast<float>(s.w) * 0.5f, cy = static_cast<float>(s.h) * 0.5f;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const char*>(s.pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * s.pitch);
        const float dy = static_cast<float>(y) + 0.5f - cy;
        for (int x = 0; x < s.w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float d2 = dx * dx + dy * dy;
            near2 = std::min(near2, d2);
            far2 = std::max(far2, d2);
        }
    }
}

}  // namespace

// Paints the art twice, in its colours and in white, and makes a texture of each. Where a surface
// or a texture cannot be made, that pointer stays null.
SpriteCache::Entry SpriteCache::make(const SpriteArt& art, bool mirrored) {
    Entry e;
    e.world_size = {art.width / art.pixels_per_unit, art.height / art.pixels_per_unit};
    // Both sides must be large enough before the texels are scanned. The flag also drops if a
    // surface is not in the layout the scan reads.
    bool band = art.width >= kInkBandMinSide && art.height >= kInkBandMinSide;
    float near2 = std::numeric_limits<float>::max(), far2 = 0.0f;
    for (bool white : {false, true}) {
        SDL_Surface* s = rasterise(art, white, glyphs_, mirrored);
        if (!s) continue;
        if (band) {
            band = s->format->format == SDL_PIXELFORMAT_ARGB8888;
            if (band) widen_ink_band(*s, near2, far2);
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        if (t) {
            ++made_counts_.textures;
            made_counts_.texture_bytes +=
                static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4u;
        }
        SDL_FreeSurface(s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        (white ? e.white : e.normal) = t;
    }
    // The hole is judged against the shorter side. For a 300-pixel ring of radius 149 and
    // thickness 10, ink starts about 139 from the centre; that less kInkMargin has to reach 75.
    const float half = static_cast<float>(std::min(art.width, art.height)) * 0.5f;
    // far2 stays 0 when nothing was painted, and near2 is then still the largest float, which must
    // not pass for a huge hole.
    if (band && far2 > 0.0f) {
        const float hole = std::sqrt(near2) - kInkMargin;
        if (hole >= kInkBandMinHole * half) {
            e.hole = hole;
            e.reach = std::sqrt(far2) + kInkMargin;
        }
    }
    return e;
}

// Makes the entry on the first call for a name and hands back the stored one afterwards. Upright
// and mirrored entries are kept apart under the same name.
const SpriteCache::Entry& SpriteCache::get(const std::string& name, bool mirrored) {
    if (mirrored) {
        if (auto it = mirrored_.find(name); it != mirrored_.end()) return it->second;
        const Entry& upright = get(name);
        auto art = art_.find(name);
        Entry turned = upright;
        // Just a name without art keeps this flag: its mirrored entry borrows the upright
        // placeholder's textures, which is why the destructor skips it. For known art, make
        // replaces the entry.
        turned.flip = true;
        // Textures of its own, though flipping the upright ones would draw the same shapes:
        // glyphs must not turn, and the software renderer flips through a scratch surface on
        // every draw.
        if (art != art_.end()) turned = make(art->second, true);
        return mirrored_.emplace(name, turned).first->second;
    }
    auto it = made_.find(name);
    if (it != made_.end()) return it->second;
    auto art = art_.find(name);
    if (art != art_.end()) return made_.emplace(name, make(art->second, false)).first->second;
    // An unknown name gets a magenta square instead of an error: 32 pixels at 64 per unit, half a
    // world unit wide. It is cached like other entries, so it is painted once.
    SpriteArt missing;
    missing.name = name;
    missing.width = missing.height = 32;
    missing.pixels_per_unit = 64;
    SpriteShape sq;
    sq.color = Color{1, 0, 1, 1};
    sq.v = {0, 0, 32, 32, 0};
    missing.shapes.push_back(sq);
    return made_.emplace(name, make(missing, false)).first->second;
}

// Painted afresh on each call and not cached. The caller owns the surface; an unknown name gives
// null.
SDL_Surface* SpriteCache::raster(const std::string& name) const {
    auto art = art_.find(name);
    return art == art_.end() ? nullptr : rasterise(art->second, false, glyphs_);
}

// A texture already turned to the nearest of kTurns steps, with its size in world units, or an
// empty result when the name is unknown or nothing could be made. The texture stays the cache's
// and may be evicted by a later call, so it should not be kept.
SpriteCache::Turned SpriteCache::turned(const std::string& name, bool mirrored, bool white,
                                        float degrees) {
    auto art = art_.find(name);
    if (art == art_.end()) return {};
    constexpr float kStep = 360.0f / kTurns;
    // fmod keeps the sign, so -90 is brought to 270 by the next line.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    // The remainder folds an angle just short of 360, which rounds up to kTurns, back onto step 0.
    const int step = static_cast<int>(std::lround(wrapped / kStep)) % kTurns;
    // Step 0 is the plain entry from get, which does not count towards the budget and is not
    // evicted.
    if (step == 0) {
        const Entry& upright = get(name, mirrored);
        return {white ? upright.white : upright.normal, upright.world_size};
    }
    const TurnKey key{&art->second, mirrored, white, step};
    if (auto it = turned_.find(key); it != turned_.end()) {
        // Moves the key to the front of the recency list without copying it. splice keeps list
        // iterators valid, so the stored place still points at it.
        recent_.splice(recent_.begin(), recent_, it->second.place);
        return it->second.turned;
    }
    const SpriteArt& a = art->second;
    SDL_Surface* s = rasterise(a, white, glyphs_, mirrored, static_cast<float>(step) * kStep);
    if (!s) return {};
    TurnedTexture made;
    made.turned.texture = SDL_CreateTextureFromSurface(renderer_, s);
    // Taken from the turned surface, whose size differs from the art's. Drawn at the art's own
    // size the sprite would shrink or stretch as it turns.
    made.turned.world_size = {static_cast<float>(s->w) / a.pixels_per_unit,
                              static_cast<float>(s->h) / a.pixels_per_unit};
    made.bytes = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4u;
    SDL_FreeSurface(s);
    // A failure is not remembered, so the next call tries again. The counters and the lists below
    // change just for a texture that exists.
    if (!made.turned.texture) return {};
    SDL_SetTextureBlendMode(made.turned.texture, SDL_BLENDMODE_BLEND);
    ++made_counts_.turned;
    made_counts_.turned_bytes += made.bytes;
    // The newest key goes to the front, and its entry remembers where, so that a later hit can
    // move it.
    recent_.push_front(key);
    made.place = recent_.begin();
    turned_bytes_ += made.bytes;
    // Copied out before trimming, which may erase other entries. Keeping 1 protects the new
    // texture, even when it alone is over the budget.
    const Turned out = turned_.emplace(key, made).first->second.turned;
    trim_turned(1);
    return out;
}

// Makes the turned steps of a sprite ahead of use and returns how many were new; ones still cached
// do not raise the count. Step 0 is left out, as turned hands that to get.
std::size_t SpriteCache::make_turn(const std::string& name, bool mirrored, bool white) {
    const std::size_t before = made_counts_.turned;
    constexpr float kStep = 360.0f / kTurns;
    for (int step = 1; step < kTurns && has(name); ++step) {
        turned(name, mirrored, white, static_cast<float>(step) * kStep);
    }
    return made_counts_.turned - before;
}

// Takes effect at once, and with 0 kept even the newest texture may go.
void SpriteCache::set_turned_budget(std::size_t bytes) {
    turned_budget_ = bytes;
    trim_turned(0);
}

// Leaving textures may have been drawn this frame already: SDL draws what it queued with a
// texture before destroying it.
void SpriteCache::trim_turned(std::size_t keep) {
    // Evicts from the back, the least recently used end, until the total fits or `keep` entries
    // remain. The loop relies on one key in recent_ for each entry in turned_, so the lookup finds
    // its entry.
    while (turned_bytes_ > turned_budget_ && recent_.size() > keep) {
        auto it = turned_.find(recent_.back());
        turned_bytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.turned.texture);
        // The bytes and the texture are read through the iterator, so the entry is erased after
        // both. Its key leaves recent_ in the same round to keep the two in step.
        turned_.erase(it);
        recent_.pop_back();
        ++made_counts_.evicted;
    }
}

}  // namespace engine
