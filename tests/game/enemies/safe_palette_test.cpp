// The colour-blind-safe palette of content/sprites.json: every enemy, enemy bullet and gem has
// a "~safe" twin drawn with the same shapes, and in the twins the three kinds stay apart for
// the three common colour blindnesses. Each form is simulated with Machado, Oliveira and
// Fernandes (2009) at full severity on linear RGB; a sprite's colour is its largest opaque
// shape that is not the near-black outline. Every enemy colour must lie at least
// kMinDeltaE (CIE 1976 Lab, D65) from every bullet and gem colour, and bullets from gems.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/content/battle_content.h"
#include "game/enemies/enemy_motion.h"

namespace {

using nlohmann::json;
using Mat = std::array<std::array<double, 3>, 3>;
using Lab = std::array<double, 3>;

constexpr double kMinDeltaE = 20.0;

struct Form {
    const char* name;
    Mat m;
};
const Form kForms[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double linear(int byte) {
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab seen(const std::string& hex, const Mat& m) {
    const double in[3] = {linear(std::stoi(hex.substr(1, 2), nullptr, 16)),
                          linear(std::stoi(hex.substr(3, 2), nullptr, 16)),
                          linear(std::stoi(hex.substr(5, 2), nullptr, 16))};
    double rgb[3];
    for (int i = 0; i < 3; ++i) {
        rgb[i] = std::clamp(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2], 0.0, 1.0);
    }
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double delta_e(const Lab& a, const Lab& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double shape_area(const json& s) {
    if (s.contains("circle")) return 3.14159 * std::pow(s["circle"][2].get<double>(), 2);
    if (s.contains("rect")) return s["rect"][2].get<double>() * s["rect"][3].get<double>();
    if (s.contains("polygon")) {
        const json& p = s["polygon"];
        double twice = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const json& q = p[(i + 1) % p.size()];
            twice += p[i][0].get<double>() * q[1].get<double>() -
                     q[0].get<double>() * p[i][1].get<double>();
        }
        return std::abs(twice) / 2;
    }
    return 0;  // glyphs and rings are details, not the body
}

std::string body_colour(const json& sprite) {
    std::string best;
    double most = -1;
    for (const json& s : sprite["shapes"]) {
        const std::string c = s.value("color", "");
        if (c.size() != 7 || seen(c, kForms[0].m)[0] < 20.0) continue;  // translucent or outline
        if (const double a = shape_area(s); a > most) {
            most = a;
            best = c;
        }
    }
    return best;
}

json sprite_file() {
    std::ifstream in(game::default_content_dir() + "/sprites.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

// The kinds' sprites as content names them: enemies, enemy bullets, gems.
std::map<std::string, std::vector<std::string>> kinds(const json& sprites) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [name, art] : sprites.items()) {
        if (name.ends_with(game::kSafePalette)) continue;
        for (const char* kind : {"enemy_", "bullet_", "gem_"}) {
            if (name.starts_with(kind)) out[kind].push_back(name);
        }
    }
    return out;
}

// The closest pair of colours of different kinds, under each form.
double closest(const json& sprites, const std::string& suffix, std::string& where) {
    const auto k = kinds(sprites);
    double worst = 1e9;
    for (const Form& form : kForms) {
        for (auto a = k.begin(); a != k.end(); ++a) {
            for (auto b = std::next(a); b != k.end(); ++b) {
                for (const std::string& x : a->second) {
                    for (const std::string& y : b->second) {
                        const double d = delta_e(seen(body_colour(sprites[x + suffix]), form.m),
                                                 seen(body_colour(sprites[y + suffix]), form.m));
                        if (d < worst) {
                            worst = d;
                            where = std::string(form.name) + ": " + x + " / " + y;
                        }
                    }
                }
            }
        }
    }
    return worst;
}

TEST(SafePalette, EveryEnemyBulletAndGemHasATwinOfTheSameShapes) {
    const json sprites = sprite_file();
    const auto k = kinds(sprites);
    ASSERT_GE(k.at("enemy_").size(), 10u);
    ASSERT_EQ(k.at("bullet_").size(), 2u);
    ASSERT_EQ(k.at("gem_").size(), 1u);
    for (const auto& [kind, names] : k) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const std::string twin = name + std::string(game::kSafePalette);
            ASSERT_TRUE(sprites.contains(twin));
            json plain = sprites[name], safe = sprites[twin];
            for (json* art : {&plain, &safe}) {
                for (json& s : (*art)["shapes"]) s.erase("color");
            }
            EXPECT_EQ(plain, safe) << "only the colours differ";
        }
    }
}

TEST(SafePalette, KeepsEnemiesBulletsAndGemsApartForEachColourBlindness) {
    const json sprites = sprite_file();
    std::string where;
    const double safe = closest(sprites, std::string(game::kSafePalette), where);
    EXPECT_GE(safe, kMinDeltaE) << where;
    RecordProperty("closest_safe", std::to_string(safe) + " " + where);
    // The plain palette is why: a spider and the gem are one colour to a protanope.
    const double plain = closest(sprites, "", where);
    EXPECT_LT(plain, kMinDeltaE) << where;
}

}  // namespace
