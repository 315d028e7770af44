#include "ui_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/screens/ui_kit.h"
#include "panels.h"

namespace ui_audit {
namespace {

using engine::Entity;
using engine::Rect;
using engine::Vec2;

// Rects are floats summed down the tree: a hair past an edge is rounding, not a fault.
constexpr float kSlack = 0.5f;

std::string figures(const char* format, double a, double b, double c = 0, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b, c, d);
    return buf;
}

// One widget entity as the checks see it.
struct Node {
    Entity* e;
    std::string path;
    std::string layer;  // panel root name, "" for the base
};

void collect(Entity& e, const std::string& parent_path, std::string layer, std::vector<Node>& out) {
    std::string path = parent_path.empty() ? e.name() : parent_path + "/" + e.name();
    if (e.get<game::ui_kit::PanelRoot>()) layer = e.name();
    out.push_back(Node{&e, path, layer});
    for (Entity* c : e.children()) collect(*c, path, layer, out);
}

// Every entity of every canvas, shown or not, parents before children.
std::vector<Node> nodes_of(engine::World& w) {
    std::vector<Node> out;
    if (auto* ui = w.system<engine::UiSystem>()) {
        for (engine::Canvas* c : ui->canvases()) collect(c->entity(), "", "", out);
    }
    return out;
}

bool is_canvas(const Entity& e) {
    return e.get<engine::Canvas>() != nullptr;
}

// What the renderer draws of a text entity: an input field its text or placeholder, a label
// its text; "" when nothing.
std::string shown_text(const Entity& e) {
    if (const auto* field = e.get<engine::InputField>()) {
        return field->showing_placeholder() ? field->placeholder() : field->text();
    }
    const auto* t = e.get<engine::Text>();
    return t ? t->text() : std::string();
}

// A full-canvas image that swallows presses: what lies under it cannot be pressed.
bool is_backdrop(const Entity& e) {
    const auto* img = e.get<engine::Image>();
    const auto* rect = e.get<engine::UiRect>();
    if (!img || !img->blocks_pointer() || !rect) return false;
    const Rect r = rect->canvas_rect();
    const Vec2 full = engine::Canvas::kReferenceSize;
    return r.top_left().x <= kSlack && r.top_left().y <= kSlack &&
           r.bottom_right().x >= full.x - kSlack && r.bottom_right().y >= full.y - kSlack;
}

float overlap_area(const Rect& a, const Rect& b) {
    const float w =
        std::min(a.bottom_right().x, b.bottom_right().x) - std::max(a.top_left().x, b.top_left().x);
    const float h =
        std::min(a.bottom_right().y, b.bottom_right().y) - std::max(a.top_left().y, b.top_left().y);
    return w > kSlack && h > kSlack ? w * h : 0.0f;
}

// The lines of a text of `size` as the renderer places them in box `r`: aligned left, centred
// or right, centred vertically unless top-aligned.
Rect lines_rect(const engine::Text& t, const Rect& r, Vec2 size) {
    float x = r.centre.x;
    if (t.align() == engine::TextAlign::Left) x = r.top_left().x + size.x * 0.5f;
    if (t.align() == engine::TextAlign::Right) x = r.bottom_right().x - size.x * 0.5f;
    const float y = t.top_aligned() ? r.top_left().y + size.y * 0.5f : r.centre.y;
    return Rect{Vec2{x, y}, size};
}

}  // namespace

std::string Fault::message() const {
    return screen + ": " + path + ": " + kind + (detail.empty() ? "" : " (" + detail + ")");
}

std::vector<Layer> layers_of(engine::World& w) {
    std::vector<Layer> out{Layer{"", nullptr}};
    for (Entity* p : app::panels_of(w)) out.push_back(Layer{p->name(), p});
    return out;
}

std::vector<Pressable> buttons_of(engine::World& w, const Layer& layer) {
    std::vector<Pressable> out;
    for (const Node& n : nodes_of(w)) {
        auto* b = n.e->get<engine::Button>();
        if (b && n.layer == layer.name && b->accepts_pointer()) out.push_back({n.path, b});
    }
    return out;
}

void open_only(engine::World& w, const Layer& layer) {
    app::show_only(w, layer.root ? layer.name : "none");
}

// Shown whenever its layer is: nothing between it and the layer's root (a panel root or the
// canvas) is switched off. A panel's faces that it swaps (one shown, the others hidden) are
// never open together, so their widgets may share a place.
bool shown_with_layer(const engine::Entity& e) {
    for (const engine::Entity* at = &e; at && !at->get<engine::Canvas>(); at = at->parent()) {
        if (at->get<game::ui_kit::PanelRoot>()) return true;
        if (!at->active_self()) return false;
    }
    return true;
}

std::vector<Fault> check_layout(engine::World& w, const std::string& screen,
                                const Measure& measure) {
    std::vector<Fault> faults;
    auto fault = [&](const Node& n, std::string kind, std::string detail) {
        faults.push_back(Fault{screen, n.path, std::move(kind), std::move(detail)});
    };
    const std::vector<Node> nodes = nodes_of(w);
    std::vector<std::string> panel_names;
    std::vector<const Node*> pressable;
    // Where each shown text's lines lie, as laid out in its box.
    std::vector<std::pair<const Node*, Rect>> inked;
    for (const Node& n : nodes) {
        if (n.e->get<game::ui_kit::PanelRoot>()) {
            if (std::find(panel_names.begin(), panel_names.end(), n.e->name()) !=
                panel_names.end()) {
                fault(n, "two panels of one name", "");
            }
            panel_names.push_back(n.e->name());
        } else if (is_backdrop(*n.e)) {
            // Without the marker, tools cannot open it or tell its widgets from the base's.
            fault(n, "backdrop not made by ui_kit::panel", "");
        }
        const auto* rect = n.e->get<engine::UiRect>();
        if (!rect || is_canvas(*n.e)) continue;
        const Rect r = rect->canvas_rect();
        const Vec2 full = engine::Canvas::kReferenceSize;
        if (r.top_left().x < -kSlack || r.top_left().y < -kSlack ||
            r.bottom_right().x > full.x + kSlack || r.bottom_right().y > full.y + kSlack) {
            fault(n, "off the canvas",
                  figures("%.0f,%.0f to %.0f,%.0f", r.top_left().x, r.top_left().y,
                          r.bottom_right().x, r.bottom_right().y));
        }
        if (const auto* t = n.e->get<engine::Text>()) {
            const std::string text = shown_text(*n.e);
            if (!text.empty()) {
                // Input fields draw on one line; labels wrap to their width.
                const bool wraps = n.e->get<engine::InputField>() == nullptr;
                const float inner = wraps ? t->line_width(r.size.x) : r.size.x;
                const Vec2 size =
                    measure(text, static_cast<int>(t->font_size()), wraps ? inner : 0.0f);
                if (size.x > inner + kSlack || size.y > r.size.y + kSlack) {
                    fault(n, "text overflows its box",
                          "\"" + text + "\" " +
                              figures("%.0f x %.0f in %.0f x %.0f", size.x, size.y, r.size.x,
                                      r.size.y));
                }
                if ((t->visible() || !wraps) && shown_with_layer(*n.e)) {
                    const float pad = wraps ? t->padding() : 0.0f;
                    const Rect lines_box{r.centre, Vec2{r.size.x - 2.0f * pad, r.size.y}};
                    inked.emplace_back(&n, lines_rect(*t, lines_box, size));
                }
            }
        }
        if (n.e->get<engine::Selectable>() && !n.e->get<game::ui_kit::PanelRoot>() &&
            !is_backdrop(*n.e) && shown_with_layer(*n.e)) {
            pressable.push_back(&n);
        }
    }
    // Two texts shown together whose lines run into each other (a box may reach past its
    // lines: only the lines count).
    for (std::size_t i = 0; i < inked.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const auto& [a, ra] = inked[j];
            const auto& [b, rb] = inked[i];
            if (a->layer != b->layer) continue;
            const float area = overlap_area(ra, rb);
            if (area > 0) fault(*b, "text runs into " + a->path, figures("%.0f px2", area, 0));
        }
    }
    for (std::size_t i = 0; i < pressable.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const Node& a = *pressable[j];
            const Node& b = *pressable[i];
            if (a.layer != b.layer) continue;
            const float area = overlap_area(a.e->get<engine::UiRect>()->canvas_rect(),
                                            b.e->get<engine::UiRect>()->canvas_rect());
            if (area > 0) fault(b, "overlaps " + a.path, figures("%.0f px2", area, 0));
        }
    }
    return faults;
}

double luminance(std::uint32_t argb) {
    auto lin = [](std::uint32_t byte) {
        const double v = static_cast<double>(byte & 0xFFu) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(argb >> 16) + 0.7152 * lin(argb >> 8) + 0.0722 * lin(argb);
}

double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text is read from two renders of the same state: as shown, and with the
// layer's texts made transparent. A pixel that differs is ink; the same pixel of the second
// render is what lies under it, whatever the picture there (gradients, highlights, other
// widgets). Anti-aliased edge pixels are blends of the two and read lower, so the text's
// figure is a high percentile (the 90th) of the per-pixel ratios: the strokes' fully covered
// cores are far more than a tenth of the ink at 40 px and up. A text with no ink at all is
// hidden under something drawn after it.
std::vector<Fault> check_readability(engine::World& w, const std::string& screen,
                                     const Layer& layer, const Render& render) {
    std::vector<Fault> faults;
    const auto* ui = w.system<engine::UiSystem>();
    const float scale = ui ? ui->text_scale() : 1.0f;
    std::vector<Node> texts;
    for (Node& n : nodes_of(w)) {
        if (n.layer != layer.name || !n.e->active() || !n.e->get<engine::UiRect>()) continue;
        const auto* t = n.e->get<engine::Text>();
        if (!t || !t->enabled() || shown_text(*n.e).empty()) continue;
        if (!t->visible() && !n.e->get<engine::InputField>()) continue;
        texts.push_back(std::move(n));
    }
    if (texts.empty()) return faults;
    const Frame shown = render(w);
    std::vector<engine::Color> colours;
    for (const Node& n : texts) {
        auto* t = n.e->get<engine::Text>();
        colours.push_back(t->color());
        engine::Color clear = t->color();
        clear.a = 0.0f;
        t->set_color(clear);
    }
    const Frame bare = render(w);
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i].e->get<engine::Text>()->set_color(colours[i]);

    for (const Node& n : texts) {
        const auto* t = n.e->get<engine::Text>();
        auto fault = [&](std::string kind, std::string detail) {
            faults.push_back(
                Fault{screen, n.path, std::move(kind), "\"" + shown_text(*n.e) + "\" " + detail});
        };
        // As drawn: the player's text size scales it, a box that fits its text may shrink it.
        const float drawn =
            std::round(static_cast<float>(static_cast<int>(t->font_size())) * scale);
        if (drawn < kMinFont) fault("font under 40 px", figures("%.0f px", drawn, 0));
        const Rect r = n.e->get<engine::UiRect>()->canvas_rect();
        const int x0 = std::max(0, static_cast<int>(std::floor(r.top_left().x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(r.top_left().y)));
        const int x1 = std::min(shown.width, static_cast<int>(std::ceil(r.bottom_right().x)));
        const int y1 = std::min(shown.height, static_cast<int>(std::ceil(r.bottom_right().y)));
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t a = shown.at(x, y), b = bare.at(x, y);
                if ((a & 0xFFFFFFu) == (b & 0xFFFFFFu)) continue;
                ratios.push_back(contrast(luminance(a), luminance(b)));
            }
        }
        if (ratios.empty()) {
            fault("text not drawn", "no ink in its box");
            continue;
        }
        const auto at = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() * 9 / 10);
        std::nth_element(ratios.begin(), at, ratios.end());
        if (*at < kMinContrast) fault("contrast under 4.5", figures("%.2f : 1", *at, 0));
    }
    return faults;
}

}  // namespace ui_audit
