// The checks every screen's layout must pass, run on a built World: widgets on the canvas,
// texts inside their boxes, pressable widgets that open together kept apart, and texts that
// read (size and rendered contrast). Each fault names the screen, the entity path and what is
// wrong, so a failure reads without a debugger.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/world.h"
#include "engine/ui/selectable.h"

namespace ui_audit {

struct Fault {
    std::string screen;
    std::string path;    // entity names from the canvas down, joined by '/'
    std::string kind;    // stable words the known-failure list matches
    std::string detail;  // figures, for the reader

    // What the known-failure list holds: screen, path and kind, no figures.
    std::string key() const { return screen + " | " + path + " | " + kind; }
    std::string message() const;
};

inline constexpr float kMinFont = 40.0f;
inline constexpr double kMinContrast = 4.5;

// The layers a screen opens: the base (name "") and one per panel root, in tree order.
struct Layer {
    std::string name;
    engine::Entity* root = nullptr;  // nullptr for the base
};
std::vector<Layer> layers_of(engine::World& w);

// The buttons of a layer a player can press now, with their paths, in tree order.
struct Pressable {
    std::string path;
    engine::Button* button;
};
std::vector<Pressable> buttons_of(engine::World& w, const Layer& layer);

// Shows one layer as the player meets it: every panel closed but the layer's own.
void open_only(engine::World& w, const Layer& layer);

// Width and height of a text laid out as the renderer lays it out (max_width 0: no wrap).
using Measure = std::function<engine::Vec2(std::string_view text, int px, float max_width)>;

// Geometry of every widget of every canvas, shown or not: off the canvas, overflowing text,
// overlapping pressable widgets of one layer.
std::vector<Fault> check_layout(engine::World& w, const std::string& screen,
                                const Measure& measure);

// A canvas-sized ARGB8888 frame.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};
using Render = std::function<Frame(engine::World&)>;

// Every shown text of the open layer `layer`: at least kMinFont as drawn (its font at the
// player's text size) and, as rendered, at least kMinContrast against what lies under it.
std::vector<Fault> check_readability(engine::World& w, const std::string& screen,
                                     const Layer& layer, const Render& render);

// WCAG relative luminance of an ARGB8888 pixel, and the contrast ratio of two luminances.
double luminance(std::uint32_t argb);
double contrast(double la, double lb);

}  // namespace ui_audit
