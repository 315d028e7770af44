// The menu's column, top to bottom: the night, the spirit energy, the sayings, two rows of
// stage buttons, three rows of panel buttons. Panels come after the menu on the canvas, so
// their backdrops lie over it.
#include "game/screens/main_screen.h"

#include <functional>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_context.h"
#include "game/core/network_service.h"
#include "game/frontend/main_panel_controller.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/frontend/test_scene.h"
#include "game/meta/main_talent_panels.h"
#include "game/meta/talent_file.h"
#include "game/online/data_upload_controller.h"
#include "game/screens/cultivation_panel_layout.h"
#include "game/screens/main_talent_panel_layout.h"
#include "game/screens/online_panels_layout.h"
#include "game/screens/spring_panel_layout.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::button;
using ui_kit::kGold;
using ui_kit::kInk;
using ui_kit::label;
using ui_kit::node;

constexpr engine::Color kBackground{0.07f, 0.06f, 0.11f, 1.0f};

// Both screens start from this canvas. The background is its first child, so whatever the caller
// adds later lies over it; adding content before it would hide that content.
Entity& make_canvas(World& w) {
    Entity& canvas = w.create("Canvas");
    canvas.set_tag("GlobleCanvas");
    canvas.add<engine::Canvas>().set_sort_order(10);
    Entity& back = node(w, "Background", &canvas, Vec2{}, engine::Canvas::kReferenceSize);
    back.add<engine::Image>().set_color(kBackground);
    return canvas;
}

engine::Button& gold(World& w, const char* name, Entity* parent, Vec2 at, const char* caption) {
    return button(w, name, parent, at, caption, "ui_button_gold");
}

using Op = void (MainPanelController::*)();

// Ties a press to one of the menu's methods. The handler holds a Ref, not the reference it was
// given, and tests it at press time, so a press does nothing once the menu is gone.
void bind(engine::Button& b, MainPanelController& menu, Op op) {
    engine::Ref<MainPanelController> self(menu);
    b.on_click([self, op] {
        if (self) (self.get()->*op)();
    });
}

// A settings row: the switch's name on the left, its box on the right.
engine::Toggle& switch_row(World& w, Entity* card, const char* name, float y, const char* text,
                           std::function<void()> changed) {
    // The label's entity name comes from the switch's, for example "fiveExpToggle" gives
    // "fiveExpToggleLabel". The temporary string lives until the call ends, so a callee that kept
    // the pointer would be left with a dangling one.
    label(w, (std::string(name) + "Label").c_str(), card, Vec2{-110, y}, Vec2{560, 100}, text,
          48.0f, kInk, engine::TextAlign::Left);
    Entity& box = node(w, name, card, Vec2{280, y}, Vec2{100, 100});
    auto& t = box.add<engine::Toggle>(true);
    // The new value is dropped: the callback takes no argument, so a handler has to read the
    // switch through the pointer kept on its controller. The callback must not be empty, since
    // calling an empty std::function throws.
    t.on_value_changed([changed = std::move(changed)](bool) { changed(); });
    return t;
}

// The switches, then the progress on the game server: store it, take it back, look for a
// new version.
Entity& build_settings_panel(World& w, Entity& canvas, MainPanelController& menu,
                             DataUploadController& data) {
    // ui_kit::panel fills this in and returns the outer panel. Contents go on the card, while
    // components and set_active belong to the panel, so the two must not be swapped.
    Entity* card = nullptr;
    Entity& panel = ui_kit::panel(w, "SettingPanel", &canvas, card, Vec2{900, 1500});
    // Created with the screen, hidden or not: the switches (and the saved sound) are restored
    // when the menu opens.
    auto& settings = panel.add<SettingPannelController>();
    label(w, "SettingTitle", card, Vec2{0, -630}, Vec2{800, 120}, "设置", 64.0f, kGold);
    engine::Ref<SettingPannelController> self(settings);
    // Turns a controller method into a callback for switch_row. Each closure copies the Ref, so it
    // does not depend on this function's locals after the return.
    auto call = [self](void (SettingPannelController::*op)()) {
        return [self, op] {
            if (self) (self.get()->*op)();
        };
    };
    // Each switch is stored on the controller as well as bound to it, because the callback carries
    // no value. Rows are 130 apart and y grows downward: -500, -370, -240, -110, 20.
    settings.hitTextDisplayToggle =
        &switch_row(w, card, "hitTextDisplayToggle", -500, "显示伤害数字",
                    call(&SettingPannelController::hitTextControl));
    settings.soundEffectToggle = &switch_row(w, card, "soundEffectToggle", -370, "音效",
                                             call(&SettingPannelController::SoundEffectControl));
    settings.sparklingWhiteToggle =
        &switch_row(w, card, "sparklingWhiteToggle", -240, "受击闪白",
                    call(&SettingPannelController::SparklingWhiteControl));
    settings.fiveExpToggle = &switch_row(w, card, "fiveExpToggle", -110, "五合一经验",
                                         call(&SettingPannelController::FiveExpControl));
    settings.screenShakeToggle = &switch_row(w, card, "screenShakeToggle", 20, "屏幕震动",
                                             call(&SettingPannelController::ScreenShakeControl));
    label(w, "SettingHint", card, Vec2{0, 130}, Vec2{800, 80}, "战斗设置从下一局起生效", 40.0f);
    engine::Ref<DataUploadController> uploads(data);
    // Same pattern as the switches' helper, but for the uploads controller, which sits on the
    // canvas rather than on this panel.
    auto on_data = [uploads](void (DataUploadController::*op)()) {
        return [uploads, op] {
            if (uploads) (uploads.get()->*op)();
        };
    };
    gold(w, "DateUploadButton", card, Vec2{-220, 270}, "上传进度")
        .on_click(on_data(&DataUploadController::DateUpload));
    gold(w, "InheritDataButton", card, Vec2{220, 270}, "找回进度")
        .on_click(on_data(&DataUploadController::InheritData));
    gold(w, "IsUpgradeButton", card, Vec2{-220, 430}, "检查更新")
        .on_click(on_data(&DataUploadController::IsUpgrade));
    bind(gold(w, "SettingBackButton", card, Vec2{220, 430}, "返回"), menu,
         &MainPanelController::SettingBackButtonDown);
    // The readability panel is built after this one, so its pointer is not yet set here. The
    // handler therefore goes through the menu and looks it up at press time, testing both the menu
    // and the panel.
    engine::Ref<MainPanelController> owner(menu);
    gold(w, "ReadabilityButton", card, Vec2{0, 590}, "可读性").on_click([owner] {
        if (owner && owner->readabilityPanel) owner->readabilityPanel->set_active(true);
    });
    return panel;
}

// Over the settings panel: the text size (three choices, one always chosen), then the two
// battle switches. A touch outside the card closes it, as Back does.
Entity& build_readability_panel(World& w, Entity& canvas) {
    Entity* card = nullptr;
    Entity& panel = ui_kit::panel(w, "ReadabilityPanel", &canvas, card, Vec2{900, 1400});
    // PopupCon gets the card and not the whole panel, as the card marks the area where a touch
    // must not close the popup.
    panel.add<PopupCon>().panel = *card;
    auto& read = panel.add<ReadabilityPanelController>();
    label(w, "ReadabilityTitle", card, Vec2{0, -590}, Vec2{800, 120}, "可读性", 64.0f, kGold);
    label(w, "TextSizeLabel", card, Vec2{0, -470}, Vec2{800, 95}, "文字大小", 48.0f, kGold,
          engine::TextAlign::Left);
    engine::Ref<ReadabilityPanelController> self(read);
    const char* const names[3] = {"textSize100Toggle", "textSize125Toggle", "textSize150Toggle"};
    const char* const captions[3] = {"标准 100%", "较大 125%", "最大 150%"};
    // The rows land at -350, -230 and -110, just above the colour switch at 0. The index is the
    // choice itself: 0 is 100%, 1 is 125%, 2 is 150%.
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, so each switch reports its own choice: pressing the 125%
        // row calls TextSizeControl(1). Names, captions and textSizeToggles must keep the same
        // order.
        read.textSizeToggles[i] = &switch_row(
            w, card, names[i], -350.0f + 120.0f * static_cast<float>(i), captions[i], [self, i] {
                if (self) self->TextSizeControl(i);
            });
    }
    read.colourSafeToggle = &switch_row(w, card, "colourSafeToggle", 0, "色盲友好配色", [self] {
        if (self) self->ColourSafeControl();
    });
    read.flashLimitToggle = &switch_row(w, card, "flashLimitToggle", 130, "限制闪光", [self] {
        if (self) self->FlashLimitControl();
    });
    label(w, "ReadabilityHint", card, Vec2{0, 300}, Vec2{800, 250},
          "限制闪光后，画面任一处每秒闪烁不超过三次；配色与闪光从下一局起生效", 40.0f);
    // Back hides the panel directly, without a menu method, so the settings panel underneath is
    // left as it was.
    engine::EntityRef shown(panel);
    gold(w, "ReadabilityBackButton", card, Vec2{0, 530}, "返回").on_click([shown] {
        if (shown) shown->set_active(false);
    });
    return panel;
}

Entity& build_quit_popup(World& w, Entity& canvas, MainPanelController& menu) {
    Entity* card = nullptr;
    Entity& popup = ui_kit::panel(w, "QuitPopup", &canvas, card, Vec2{900, 560});
    popup.add<PopupCon>().panel = *card;
    label(w, "QuitText", card, Vec2{0, -120}, Vec2{800, 90}, "确定要退出游戏吗？", 56.0f, kGold);
    bind(gold(w, "QuitConfirmButton", card, Vec2{-220, 120}, "退出"), menu,
         &MainPanelController::QuitConfirmed);
    // Cancel only hides the popup, so it needs a handle to the popup alone; confirming goes
    // through the menu.
    engine::EntityRef self(popup);
    gold(w, "QuitCancelButton", card, Vec2{220, 120}, "取消").on_click([self] {
        if (self) self->set_active(false);
    });
    return popup;
}

}  // namespace

void build_boot_screen(World& w, const FrontTexts& texts) {
    Entity& canvas = make_canvas(w);
    auto& boot = canvas.add<TestScene>();
    boot.backGroundString = texts.intro;
    label(w, "Title", &canvas, Vec2{0, -700}, Vec2{900, 140}, "仙途守夜", 96.0f, kGold);
    // Starts empty because the text itself is handed over in backGroundString, for TestScene to
    // put into this label.
    boot.backGroundText = &label(w, "backGroundText", &canvas, Vec2{0, -80}, Vec2{940, 900}, "",
                                 48.0f, kInk, engine::TextAlign::Left);
    boot.backGroundText->set_top_aligned(true);  // typed out from the first line down
    auto& start = gold(w, "startButton", &canvas, Vec2{0, 620}, "开始修行");
    boot.startButton = &start;
    boot.startButtonText = start.entity().get<engine::Text>();
    engine::Ref<TestScene> self(boot);
    start.on_click([self] {
        if (self) self->StartButtonDown();
    });
    World* world = &w;
    // Only stored here; the talent file is read when TestScene calls it. The context is looked up
    // at that moment, through a raw World pointer, so the callback must not be kept beyond the
    // World's life.
    boot.loadTalents = [world] {
        GameContext& ctx = GameContext::of(*world);
        load_talent_file_once(ctx.services().files, ctx.log());
    };
}

void build_main_screen(World& w, const BattleContent& content) {
    w.create("NetworkService").add<NetworkService>();
    Entity& canvas = make_canvas(w);
    auto& menu = canvas.add<MainPanelController>();
    menu.wellKnownSaying = content.texts.sayings;

    Entity& main = node(w, "mainPanel", &canvas, Vec2{}, engine::Canvas::kReferenceSize);
    menu.mainPanel = main;
    // Created empty: this function only places the label and hands it over. The upload controller
    // is given the same label further down, so it must exist before that.
    menu.NightLevelText =
        &label(w, "NightLevelText", &main, Vec2{0, -780}, Vec2{900, 130}, "", 88.0f, kGold);
    menu.LQText = &label(w, "SpiritEnergyText", &main, Vec2{0, -660}, Vec2{900, 70}, "", 48.0f);
    menu.wellKnownText.push_back(
        &label(w, "wellKnownText", &main, Vec2{0, -500}, Vec2{960, 160}, "", 44.0f));

    struct Row {
        const char* name;
        const char* caption;
        Op op;
    };
    // The order here is the layout: even entries go left, odd ones right, two to a row. Inserting
    // an entry moves every later button, and one among the first four also pushes a stage button
    // below the gap.
    const Row buttons[] = {
        {"NextNightButton", "下一夜", &MainPanelController::NextNightButtonDown},
        {"PreviousNightButton", "重温上一夜", &MainPanelController::PreviousNightButtonDown},
        {"BossButton", "首领之战", &MainPanelController::BossButtonDown},
        {"EndlessModeButton", "无尽试炼", &MainPanelController::EndlessModeButtonDown},
        {"PracticeButton", "修行", &MainPanelController::PracticeButtonDown},
        {"QDButton", "灵泉", &MainPanelController::QDButtonDown},
        {"TalentButton", "天赋", &MainPanelController::TalentButtonDown},
        {"SettingButton", "设置", &MainPanelController::SettingButtonDown},
        {"NightRankingButton", "守夜榜", &MainPanelController::NightRankingButtonDown},
        {"BossRankingButton", "斗法榜", &MainPanelController::BossRankingButtonDown},
    };
    // The integer division picks the row before the cast. Entry 3 gets x 230, y -135; entry 4 gets
    // x -230, y -300 + 330 + 60 = 90; the last, entry 9, gets x 230, y 420.
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const float x = i % 2 == 0 ? -230.0f : 230.0f;
        // A gap between the stage buttons and the panel buttons.
        const float y = -300.0f + 165.0f * static_cast<float>(i / 2) + (i >= 4 ? 60.0f : 0.0f);
        bind(gold(w, buttons[i].name, &main, Vec2{x, y}, buttons[i].caption), menu, buttons[i].op);
    }

    engine::Ref<MainPanelController> self(menu);
    // Makes the back callback for panels whose builders take a plain function, so those builders
    // need not know the menu's type.
    auto back = [self](Op op) {
        return [self, op] {
            if (self) (self.get()->*op)();
        };
    };
    menu.levelUpPanel =
        build_cultivation_panel(w, canvas, back(&MainPanelController::LevelUpPanelBackButtonDown));
    menu.QDPanel = build_spring_panel(w, canvas, back(&MainPanelController::QDPanelBackButtonDown));
    Entity& talents = build_main_talent_panel(w, canvas, content.weapons.SwordIntro,
                                              back(&MainPanelController::TalentBackButtonDown));
    menu.TalentPanel = talents;
    engine::EntityRef talent_ref(talents);
    // Lets the menu ask whether the talent panel may be left. If the panel or its
    // MyTalentPanelMain is gone the answer is yes, so the player cannot get stuck; otherwise
    // CanLeave decides.
    menu.canLeaveTalentPanel = [talent_ref] {
        auto* panel = talent_ref ? talent_ref->get<MyTalentPanelMain>() : nullptr;
        return !panel || panel->CanLeave();
    };
    // Must be added before the settings panel is built, since that panel's upload, restore and
    // version buttons bind to it.
    auto& data = canvas.add<DataUploadController>();
    data.NightLevelText = menu.NightLevelText;
    menu.SettingPanel = build_settings_panel(w, canvas, menu, data);
    menu.readabilityPanel = build_readability_panel(w, canvas);
    // One builder makes both rankings; the Board value and the back method are what tell the two
    // calls apart.
    menu.NightRankingPanel = build_ranking_panel(
        w, canvas, Board::Night, back(&MainPanelController::NightRankingBackButtonDown));
    menu.BossRankingPanel = build_ranking_panel(
        w, canvas, Board::Boss, back(&MainPanelController::BossRankingBackButtonDown));
    menu.quitPopup = build_quit_popup(w, canvas, menu);
    // Last, so it lies over whatever panel asked for it.
    data.UpgradeNotice = build_upgrade_notice(w, canvas);
}

}  // namespace game
