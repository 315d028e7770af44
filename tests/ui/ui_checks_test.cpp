// Every screen the game registers, each panel on it found by walking the built screen: widgets
// on the canvas, texts inside their boxes, no two pressable widgets of one open layer on top
// of each other, and every shown text at least 40 px with a rendered contrast of 4.5 : 1. A
// small broken screen shows that each check catches its fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/game_harness.h"
#include "engine/render/render_registry.h"
#include "engine/scene/entity.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/content/battle_content.h"
#include "game/core/global_tool_box.h"
#include "game/core/run_statics.h"
#include "game/core/saved_keys.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/screens/battle_screens.h"
#include "game/screens/ui_kit.h"
#include "offscreen.h"
#include "ui_audit.h"

namespace {

using engine::Vec2;
using ui_audit::Fault;

// Faults known and not yet mended, as "screen | path | kind" (none now). An entry that no
// longer fails fails the test, so the list only shrinks.
const std::set<std::string> kKnownFailures = {};

// Frames a screen runs before it is looked at: what opens at the start (the first level-up
// offer) has opened.
constexpr int kStartFrames = 10;

// A screen as the player starts it at a text size (percent): a fresh process's run state,
// the size saved and applied as at launch, boxes that follow their text measured as the
// window measures them, the first frames run.
struct Started {
    Started(const std::string& screen, int text_size, const ui_audit::Measure& measure) {
        game::reset_process_statics();
        game::reset_ad_statics();
        game = std::make_unique<test::GameHarness>();
        game->services.preferences.set_int(game::keys::kTextSize, text_size);
        game::apply_saved_text_size(game->world());
        game->world().system<engine::UiSystem>()->set_text_measure(measure);
        // The stage's rules, as whoever opens a battle sets them (any other screen: 0).
        game::GlobalToolBox::gameMode = game::game_mode_of(game::stage_of(screen));
        game->load(screen);
        for (int i = 0; i < kStartFrames; ++i) game->frame();
    }
    engine::World& world() { return game->world(); }
    // Laid out as the next frame or drawing would, after a press changed texts.
    engine::World& laid_out() {
        game->world().system<engine::UiSystem>()->layout();
        return game->world();
    }
    std::unique_ptr<test::GameHarness> game;
};

// Walks every registered screen at each text size the player can pick: its layout as built
// (after its start), then each layer opened alone, its layout again, rendered and read; then
// each panel a button of the base opens, as that button's controller fills it (the pause
// panel's lists). One test per size in one binary, as each process pays for the rasterised art.
class EveryScreen : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { ui_audit::shared_offscreen().text().set_scale(1.0f); }
};

TEST_P(EveryScreen, PassesTheLayoutAndReadabilityChecks) {
    const int text_size = GetParam();
    ui_audit::Offscreen& offscreen = ui_audit::shared_offscreen();
    ASSERT_TRUE(offscreen.error().empty()) << offscreen.error();
    // Measured as drawn: the renderer scales every font by the player's size.
    offscreen.text().set_scale(static_cast<float>(text_size) / 100.0f);
    const std::vector<std::string> screens = test::GameHarness().world().screen_names();
    for (const char* name : {game::kFirstScene, game::kBossScene, game::kEndlessScene}) {
        EXPECT_NE(std::find(screens.begin(), screens.end(), name), screens.end()) << name;
    }
    std::vector<Fault> faults;
    auto add = [&faults](const std::vector<Fault>& found) {
        faults.insert(faults.end(), found.begin(), found.end());
    };
    std::map<std::string, std::vector<std::string>> panels, pressed_open;
    auto render = [&offscreen](engine::World& w) { return offscreen.render(w); };
    for (const std::string& screen : screens) {
        Started built(screen, text_size, offscreen.measure());
        add(ui_audit::check_layout(built.world(), screen, offscreen.measure()));
        const auto layers = ui_audit::layers_of(built.world());
        for (const ui_audit::Layer& layer : layers) {
            if (layer.root) panels[screen].push_back(layer.name);
            ui_audit::open_only(built.world(), layer);
            // Again once open: a panel may fill itself when shown (the talent bag).
            add(ui_audit::check_layout(built.laid_out(), screen, offscreen.measure()));
            add(ui_audit::check_readability(built.world(), screen, layer, render));
        }
        const std::size_t base_buttons = ui_audit::buttons_of(built.world(), layers[0]).size();
        for (std::size_t i = 0; i < base_buttons; ++i) {
            Started pressed(screen, text_size, offscreen.measure());
            // Answered as a player does (the first offer's first card), so that what the
            // base's panels list has something in it.
            for (const ui_audit::Layer& layer : ui_audit::layers_of(pressed.world())) {
                if (!layer.root || !layer.root->active()) continue;
                const auto first = ui_audit::buttons_of(pressed.world(), layer);
                if (!first.empty()) first[0].button->click();
            }
            ui_audit::open_only(pressed.world(), layers[0]);
            const auto buttons = ui_audit::buttons_of(pressed.world(), layers[0]);
            ASSERT_EQ(buttons.size(), base_buttons) << screen;
            buttons[i].button->click();
            for (const ui_audit::Layer& layer : ui_audit::layers_of(pressed.world())) {
                if (!layer.root || !layer.root->active()) continue;
                pressed_open[screen].push_back(layer.name);
                add(ui_audit::check_layout(pressed.laid_out(), screen, offscreen.measure()));
                add(ui_audit::check_readability(pressed.world(), screen, layer, render));
            }
        }
    }
    // The battle's level-up panel sits under a holder entity: found through the tree.
    const auto& first = panels[game::kFirstScene];
    EXPECT_NE(std::find(first.begin(), first.end(), "levelUpPanel"), first.end());
    // The pause button of the base opens the pause panel.
    EXPECT_EQ(pressed_open[game::kFirstScene], std::vector<std::string>{"pausePanel"});

    std::set<std::string> seen, told;
    for (const Fault& f : faults) {
        seen.insert(f.key());
        if (!kKnownFailures.count(f.key()) && told.insert(f.message()).second) {
            ADD_FAILURE() << f.message();
        }
    }
    for (const std::string& key : kKnownFailures) {
        EXPECT_TRUE(seen.count(key)) << "fixed: take it off kKnownFailures: " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(TextSizes, EveryScreen, ::testing::ValuesIn(game::kTextSizes),
                         [](const ::testing::TestParamInfo<int>& size) {
                             return "Percent" + std::to_string(size.param);
                         });

// A screen with one of each fault, and the layouts that must not be taken for one.
class BrokenScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(offscreen->error().empty()) << offscreen->error();
        world.add_system(ui);
        world.add_system(registry);
        canvas = &world.create("Canvas");
        canvas->add<engine::Canvas>();
    }
    engine::Entity& button(const char* name, engine::Entity* parent, Vec2 at, Vec2 size) {
        engine::Entity& e = game::ui_kit::node(world, name, parent, at, size);
        e.add<engine::Image>("ui_button");
        e.add<engine::Button>();
        return e;
    }
    std::set<std::string> keys(const std::vector<Fault>& faults) {
        std::set<std::string> out;
        for (const Fault& f : faults) out.insert(f.path + " | " + f.kind);
        return out;
    }

    ui_audit::Offscreen* offscreen = &ui_audit::shared_offscreen();
    engine::UiSystem ui;
    engine::RenderRegistry registry;
    engine::World world;
    engine::Entity* canvas = nullptr;
};

TEST_F(BrokenScreen, EachLayoutFaultIsFoundAndNamed) {
    button("OffCanvas", canvas, Vec2{500, 0}, Vec2{200, 100});
    game::ui_kit::label(world, "Long", canvas, Vec2{0, -400}, Vec2{300, 60},
                        "一段放不进这个小框的很长很长的说明文字", 48.0f);
    game::ui_kit::label(world, "Price", canvas, Vec2{400, -300}, Vec2{100, 60}, "1234567890",
                        48.0f);
    game::ui_kit::label(world, "Fits", canvas, Vec2{0, -200}, Vec2{600, 80}, "刚好放下", 48.0f);
    // Lines 40 px apart at 48 px run into each other; a badge beside a short centred title
    // shares its box but not its line.
    game::ui_kit::label(world, "Upper", canvas, Vec2{0, -700}, Vec2{600, 80}, "上面一行", 48.0f);
    game::ui_kit::label(world, "Lower", canvas, Vec2{0, -660}, Vec2{600, 80}, "下面一行", 48.0f);
    game::ui_kit::label(world, "Title", canvas, Vec2{0, -590}, Vec2{800, 80}, "标题", 48.0f);
    game::ui_kit::label(world, "Badge", canvas, Vec2{340, -590}, Vec2{120, 60}, "新", 40.0f);
    button("Left", canvas, Vec2{-100, 300}, Vec2{300, 120});
    button("Right", canvas, Vec2{100, 300}, Vec2{300, 120});
    button("Touching", canvas, Vec2{-100, 420}, Vec2{300, 120});  // shares Left's edge
    // Two panels never open at once, each over the base's buttons: none of these overlap.
    engine::Entity* card = nullptr;
    engine::Entity& first = game::ui_kit::panel(world, "FirstPanel", canvas, card, Vec2{900, 900});
    button("FirstOk", card, Vec2{0, 300}, Vec2{300, 120});
    game::ui_kit::panel(world, "SecondPanel", canvas, card, Vec2{900, 900});
    button("SecondOk", card, Vec2{0, 300}, Vec2{300, 120});
    button("Below", card, Vec2{0, 1000}, Vec2{300, 120});  // off the canvas while hidden
    button("Atop", card, Vec2{50, 300}, Vec2{300, 120});
    // Two faces of one panel that it swaps: the hidden one's button may sit under the shown
    // one's; two shown faces may not.
    engine::Entity& shown_face = game::ui_kit::node(world, "ShownFace", card, Vec2{}, Vec2{800, 800});
    button("FaceOk", &shown_face, Vec2{0, -300}, Vec2{300, 120});
    engine::Entity& hidden_face =
        game::ui_kit::node(world, "HiddenFace", card, Vec2{}, Vec2{800, 800});
    button("FaceOther", &hidden_face, Vec2{0, -300}, Vec2{300, 120});
    hidden_face.set_active(false);
    engine::Entity& other_face = game::ui_kit::node(world, "OtherFace", card, Vec2{}, Vec2{800, 800});
    button("FaceClash", &other_face, Vec2{0, -300}, Vec2{300, 120});
    // A hand-made backdrop: a panel the tools could not open.
    engine::Entity& bare =
        game::ui_kit::node(world, "BareBackdrop", canvas, Vec2{}, engine::Canvas::kReferenceSize);
    bare.add<engine::Image>().set_blocks_pointer(true);
    bare.set_active(false);
    first.set_active(false);

    const auto faults = ui_audit::check_layout(world, "Broken", offscreen->measure());
    const std::set<std::string> want = {
        "Canvas/OffCanvas | off the canvas",
        "Canvas/Long | text overflows its box",
        "Canvas/Price | text overflows its box",  // a number never breaks
        "Canvas/Lower | text runs into Canvas/Upper",
        "Canvas/Right | overlaps Canvas/Left",
        "Canvas/SecondPanel/Frame/Below | off the canvas",
        "Canvas/SecondPanel/Frame/Atop | overlaps Canvas/SecondPanel/Frame/SecondOk",
        "Canvas/SecondPanel/Frame/OtherFace/FaceClash | overlaps "
        "Canvas/SecondPanel/Frame/ShownFace/FaceOk",
        "Canvas/BareBackdrop | backdrop not made by ui_kit::panel",
    };
    EXPECT_EQ(keys(faults), want);
    for (const Fault& f : faults) {
        EXPECT_EQ(f.screen, "Broken");
        EXPECT_EQ(f.message().rfind("Broken: " + f.path + ": " + f.kind, 0), 0u) << f.message();
    }
}

TEST_F(BrokenScreen, TwoPanelsOfOneNameCannotBeShownApart) {
    engine::Entity* card = nullptr;
    game::ui_kit::panel(world, "Same", canvas, card, Vec2{400, 400});
    game::ui_kit::panel(world, "Same", canvas, card, Vec2{400, 400});
    EXPECT_EQ(keys(ui_audit::check_layout(world, "Broken", offscreen->measure())),
              std::set<std::string>{"Canvas/Same | two panels of one name"});
}

TEST_F(BrokenScreen, SmallFaintAndCoveredTextsAreFoundFromThePixels) {
    using game::ui_kit::kCardInk;
    using game::ui_kit::kInk;
    const engine::Color kWhite{1, 1, 1, 1};              // a sprite as drawn
    const engine::Color kPanel{0.16f, 0.14f, 0.25f, 1};  // the panels' card
    const engine::Color kGrey{0.35f, 0.35f, 0.35f, 1};
    struct Case {
        const char* name;
        const char* sprite;  // under the text; "" a flat fill of `back`
        engine::Color back;
        engine::Color ink;
        float font;
        const char* fault;  // "" for none
    };
    const Case cases[] = {
        {"DarkOnGold", "ui_button_gold", kWhite, kCardInk, 48.0f, ""},
        {"LightOnDark", "", kPanel, kInk, 40.0f, ""},
        {"LightOnGold", "ui_button_gold", kWhite, kInk, 48.0f, "contrast under 4.5"},
        {"Small", "", kPanel, kInk, 30.0f, "font under 40 px"},
        {"GreyOnGrey", "", kGrey, engine::Color{0.45f, 0.45f, 0.45f, 1}, 48.0f,
         "contrast under 4.5"},
    };
    std::set<std::string> want;
    float y = -800;
    for (const Case& c : cases) {
        engine::Entity& back =
            game::ui_kit::node(world, "Back", canvas, Vec2{0, y}, Vec2{800, 140});
        back.add<engine::Image>(c.sprite).set_color(c.back);
        game::ui_kit::label(world, c.name, &back, Vec2{}, Vec2{700, 100}, "修仙之路", c.font,
                            c.ink);
        if (*c.fault) want.insert(std::string("Canvas/Back/") + c.name + " | " + c.fault);
        y += 200;
    }
    // Drawn after the text, an opaque picture hides it.
    game::ui_kit::label(world, "Covered", canvas, Vec2{0, 400}, Vec2{700, 100}, "修仙之路", 48.0f);
    game::ui_kit::node(world, "Cover", canvas, Vec2{0, 400}, Vec2{800, 140})
        .add<engine::Image>()
        .set_color(kPanel);
    want.insert("Canvas/Covered | text not drawn");

    auto render = [this](engine::World& w) { return offscreen->render(w); };
    const auto faults = ui_audit::check_readability(world, "Broken", {"", nullptr}, render);
    EXPECT_EQ(keys(faults), want);
}

}  // namespace
