// Whether a panel reads on a phone: every text at least 40 px on the 1080 x 1920 canvas, and
// at 4.5 : 1 (WCAG contrast) or better against the picture under it, as content/sprites.json
// draws that picture.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/content/battle_content.h"

namespace test {

// WCAG relative luminance and contrast ratio.
inline double luminance(engine::Color c) {
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
inline double contrast(engine::Color a, engine::Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline engine::Color hex(const std::string& s) {
    auto byte = [&](std::size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    return engine::Color{byte(1), byte(3), byte(5), 1.0f};
}

// The colours a sprite shows in the middle half of its width and height, where a text centred
// on it lies: for each sample point, the last shape painted over it (rects and circles).
inline std::vector<engine::Color> middle_colours(const nlohmann::json& sprite) {
    const float w = sprite["size"][0].get<float>(), h = sprite["size"][1].get<float>();
    std::set<std::string> seen;
    for (float fy = 0.25f; fy <= 0.75f; fy += 0.05f) {
        for (float fx = 0.25f; fx <= 0.75f; fx += 0.05f) {
            const float x = fx * w, y = fy * h;
            std::string top;
            for (const auto& shape : sprite["shapes"]) {
                bool in = false;
                if (shape.contains("rect")) {
                    const auto& r = shape["rect"];
                    in = x >= r[0].get<float>() && x < r[0].get<float>() + r[2].get<float>() &&
                         y >= r[1].get<float>() && y < r[1].get<float>() + r[3].get<float>();
                } else if (shape.contains("circle")) {
                    const auto& c = shape["circle"];
                    in = std::hypot(x - c[0].get<float>(), y - c[1].get<float>()) <
                         c[2].get<float>();
                }
                if (in) top = shape["color"].get<std::string>();
            }
            if (!top.empty()) seen.insert(top);
        }
    }
    std::vector<engine::Color> out;
    for (const std::string& s : seen) out.push_back(hex(s));
    return out;
}

// Whether `r` lies within `outer`, give or take rounding.
inline bool rect_inside(const engine::Rect& outer, const engine::Rect& r) {
    const float e = 0.01f;
    return r.top_left().x >= outer.top_left().x - e && r.top_left().y >= outer.top_left().y - e &&
           r.bottom_right().x <= outer.bottom_right().x + e &&
           r.bottom_right().y <= outer.bottom_right().y + e;
}

inline nlohmann::json shipped_sprites() {
    std::ifstream in(game::default_content_dir() + "/sprites.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

inline void texts_of(const engine::Entity& e, std::vector<const engine::Entity*>& out) {
    if (e.get<engine::Text>()) out.push_back(&e);
    for (const engine::Entity* c : e.children()) texts_of(*c, out);
}

// Checks each text; one with a picture of its own (a button, a slot) is read on it, the rest
// on the card.
inline void expect_readable(const std::vector<const engine::Entity*>& texts,
                            const nlohmann::json& sprites) {
    for (const engine::Entity* e : texts) {
        const auto* t = e->get<engine::Text>();
        SCOPED_TRACE(e->name() + " \"" + t->text() + "\"");
        EXPECT_GE(t->font_size(), 40.0f);
        const auto* own = e->get<engine::Image>();
        const std::string under = own ? own->sprite() : "ui_panel";
        EXPECT_TRUE(sprites.contains(under)) << under;
        if (!sprites.contains(under)) continue;
        for (engine::Color back : middle_colours(sprites[under])) {
            EXPECT_GE(contrast(t->color(), back), 4.5) << "on " << under;
        }
    }
}

// The same for every text under `panel`; how many texts it checked.
inline std::size_t expect_readable(const engine::Entity& panel, const nlohmann::json& sprites) {
    std::vector<const engine::Entity*> texts;
    texts_of(panel, texts);
    expect_readable(texts, sprites);
    return texts.size();
}

}  // namespace test
