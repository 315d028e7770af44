// The talent panel as a player reads it: every text large enough and standing out from the
// picture under it, and the bag's slots inside the grid at both cell sizes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/content/battle_content.h"
#include "game/meta/endless_panel_screen.h"
#include "game/meta/talent_controller.h"

namespace {

using engine::Color;

// WCAG relative luminance and contrast ratio.
double luminance(Color c) {
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(Color a, Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color hex(const std::string& s) {
    auto byte = [&](std::size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    return Color{byte(1), byte(3), byte(5), 1.0f};
}

// The colours a sprite shows in the middle half of its width and height, where a text centred
// on it lies: for each sample point, the last shape painted over it (rects and circles).
std::vector<Color> middle_colours(const nlohmann::json& sprite) {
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
    std::vector<Color> out;
    for (const std::string& s : seen) out.push_back(hex(s));
    return out;
}

class TalentPanelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(game::default_content_dir() + "/sprites.json");
        std::stringstream text;
        text << in.rdbuf();
        sprites = nlohmann::json::parse(text.str());
        screen.register_in(game.world(), weapons);
        game.load(game::kEndlessScene);
        game.frame();
        screen.game_over(game.world(), 0);
    }

    game::TalentData talent(int weapon, int grade) {
        game::TalentData t;
        t.index = weapon;
        t.TalentName = weapons.at(weapon)->swordName;
        t.level = grade;
        t.Introducion = {"攻击增加20%", "数量增加1(逐级增加)", "圣·攻击间隔缩短10%"};
        return t;
    }
    std::vector<game::TalentData> bag_of(int n) {
        std::vector<game::TalentData> bag;
        for (int i = 0; i < n; ++i) bag.push_back(talent(i % 12, i % 3));
        return bag;
    }
    void texts_of(const engine::Entity& e, std::vector<const engine::Entity*>& out) {
        if (e.get<engine::Text>()) out.push_back(&e);
        for (const engine::Entity* c : e.children()) texts_of(*c, out);
    }

    test::GameHarness game;
    game::Inventory weapons = test::shipped_weapons();
    test::EndlessPanelScreen screen;
    nlohmann::json sprites;
};

TEST_F(TalentPanelLayoutTest, EveryTextIsAtLeastFortyPixelsAndStandsOutFromItsPicture) {
    screen.talents->ShowBag(bag_of(12));
    screen.talents->currentClickTalentNum = 2;
    screen.talents->TalentComparisonShow();
    std::vector<const engine::Entity*> texts;
    texts_of(*screen.panel, texts);
    ASSERT_GE(texts.size(), 12u + 9u);
    for (const engine::Entity* e : texts) {
        const auto* t = e->get<engine::Text>();
        SCOPED_TRACE(e->name() + " \"" + t->text() + "\"");
        EXPECT_GE(t->font_size(), 40.0f);
        // A text with a picture of its own (a button, a slot) is read on it, the rest on the card.
        const auto* own = e->get<engine::Image>();
        const std::string under = own ? own->sprite() : "ui_panel";
        ASSERT_TRUE(sprites.contains(under)) << under;
        for (Color back : middle_colours(sprites[under])) {
            EXPECT_GE(contrast(t->color(), back), 4.5) << "on " << under;
        }
    }
}

TEST_F(TalentPanelLayoutTest, TheGridHoldsTwentyFiveNormalSlotsOrThirtySixSmallOnes) {
    const engine::Rect grid = game.find("SlotGrid").get<engine::UiRect>()->canvas_rect();
    const engine::Rect card = game.find("Frame").get<engine::UiRect>()->canvas_rect();
    auto inside = [](const engine::Rect& outer, const engine::Rect& r) {
        const float e = 0.01f;
        return r.top_left().x >= outer.top_left().x - e &&
               r.top_left().y >= outer.top_left().y - e &&
               r.bottom_right().x <= outer.bottom_right().x + e &&
               r.bottom_right().y <= outer.bottom_right().y + e;
    };
    EXPECT_TRUE(inside(card, grid));
    for (int n : {25, 36}) {
        SCOPED_TRACE(n);
        auto& cells = game.find("SlotGrid");
        if (n > 25) cells.get<engine::GridLayout>()->set_cell_size(game::kSmallTalentCell);
        screen.talents->ShowBag(bag_of(n));
        ASSERT_EQ(cells.children().size(), static_cast<std::size_t>(n));
        for (const engine::Entity* slot : cells.children()) {
            EXPECT_TRUE(inside(grid, slot->get<engine::UiRect>()->canvas_rect()));
        }
    }
    // The labels and buttons below the grid.
    for (const char* name :
         {"currentClickTalentTextTitle", "equipTalentText", "EquipButton", "TalentBackButton"}) {
        SCOPED_TRACE(name);
        const engine::Rect r = game.find(name).get<engine::UiRect>()->canvas_rect();
        EXPECT_TRUE(inside(card, r));
        EXPECT_GT(r.top_left().y, grid.bottom_right().y);
    }
}

}  // namespace
