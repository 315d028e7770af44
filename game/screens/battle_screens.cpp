// The night battle's layout. Creation order matters where behaviours read each other in
// their creation steps: GlobalToolBox first (it measures the view the walls are cut to), the
// enemy container before the spawner, the canvases before anything that looks them up.
#include "game/screens/battle_screens.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/shapes.h"
#include "engine/render/camera.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/core/global_tool_box.h"
#include "game/core/layers.h"
#include "game/enemies/camera_controller.h"
#include "game/enemies/kill_burst.h"
#include "game/enemies/wall_controller.h"
#include "game/frontend/game_ui_controller.h"
#include "game/frontend/level_up_flourish.h"
#include "game/frontend/run_stats_view.h"
#include "game/frontend/user_name_controller.h"
#include "game/levelup/level_up_controller.h"
#include "game/player/build_bar.h"
#include "game/player/player_controller.h"
#include "game/screens/arena_floor.h"
#include "game/screens/back_key_pause.h"
#include "game/screens/talent_panel.h"
#include "game/screens/ui_kit.h"
#include "game/waves/boss_enemy_home.h"
#include "game/waves/endless_enemy_home.h"
#include "game/waves/enemy_home.h"
#include "game/weapons/weapons.h"

namespace game {
namespace {

using engine::Color;
using engine::Entity;
using engine::Vec2;
using engine::Vec3;
using engine::World;
using namespace ui_kit;

constexpr Color kArena{0.09f, 0.10f, 0.15f, 1.0f};
// The floor marks give the eye something that stays put while the camera follows the player;
// enough of them to cover the view from wherever the floor's grid snaps.
constexpr int kArenaColumns = 3;  // each side of the centre
constexpr int kArenaRows = 4;
constexpr float kArenaSpacing = 3.0f;
constexpr float kCameraReach = 1000.0f;
// Above enemies (5), the boss (6), weapons (7), bullets (8) and gems (2).
constexpr int kPlayerOrder = 11;

void build_arena(World& w) {
    Entity& floor = w.create("Arena");
    floor.add<ArenaFloor>().spacing = kArenaSpacing;
    for (int i = -kArenaColumns; i <= kArenaColumns; ++i) {
        for (int j = -kArenaRows; j <= kArenaRows; ++j) {
            Entity& m = w.create("mark", &floor);
            // Every other row shifted by half a step, so the floor does not read as a grid.
            const float shift = (j % 2 == 0) ? 0.0f : kArenaSpacing * 0.5f;
            m.set_local_position(Vec3{static_cast<float>(i) * kArenaSpacing + shift,
                                      static_cast<float>(j) * kArenaSpacing, 0.0f});
            m.add<engine::SpriteRenderer>("arena_mark").set_sort_order(-10);
        }
    }
}

void build_walls(World& w) {
    Entity& walls = w.create("Walls");
    const char* tags[] = {"topwall", "bottomwall", "leftwall", "rightwall"};
    for (const char* tag : tags) {
        Entity& edge = w.create(tag, &walls);
        edge.set_tag(tag);
        edge.set_layer(layers::kWall);
        edge.add<engine::EdgeShape>();
    }
    walls.add<WallController>();
}

PlayerController& build_player(World& w) {
    Entity& p = w.create("Player");
    p.set_tag("Player");
    p.set_layer(layers::kPlayer);
    p.add<engine::Body>();
    p.add<engine::BoxShape>(Vec2{0.5f, 0.5f});
    p.add<engine::SpriteRenderer>("player_hero").set_sort_order(kPlayerOrder);
    // A star and ring no enemy wears, over the crowd; a child of its own so the hurt flash,
    // which tints the player's sprite, never hides it.
    Entity& aura = w.create("PlayerAura", &p);
    aura.add<engine::SpriteRenderer>("player_aura").set_sort_order(kPlayerOrder - 1);
    p.add<engine::AudioSource>("hurt");
    return p.add<PlayerController>();
}

// The build bar: a row of weapon slots on the bottom edge and one of buff slots above it,
// each an icon with its level on a dark chip at the corner, far from the field's centre.
constexpr int kBarSlots = 12;  // all of a kind, the endless stage's whole build
constexpr float kBarPitch = 88.0f;
constexpr float kBarTile = 80.0f;
constexpr float kBarIcon = 64.0f;
constexpr Color kChip{0.05f, 0.04f, 0.08f, 0.92f};
constexpr Color kBadge{0.62f, 0.12f, 0.16f, 1.0f};  // light ink on it reads at about 7 : 1

std::vector<BuildBar::Slot> build_bar_row(World& w, Entity& bar, const char* kind, float y) {
    std::vector<BuildBar::Slot> row;
    for (int i = 0; i < kBarSlots; ++i) {
        const std::string n = std::string(kind) + std::to_string(i);
        const float x = -540.0f + 12.0f + kBarPitch * (static_cast<float>(i) + 0.5f);
        Entity& slot = node(w, n.c_str(), &bar, Vec2{x, y}, Vec2{kBarTile, kBarTile});
        BuildBar::Slot s;
        s.root = slot;
        // The icon keeps to the tile's upper left and the chip to its lower right corner, so
        // the level never covers the icon's character.
        s.icon = &node(w, (n + "Icon").c_str(), &slot, Vec2{-8, -8}, Vec2{kBarIcon, kBarIcon})
                      .add<engine::Image>();
        Entity& chip = node(w, (n + "Chip").c_str(), &slot, Vec2{27, 20}, Vec2{30, 46});
        chip.add<engine::Image>().set_color(kChip);
        s.level = &shrink_to_fit(
            label(w, (n + "Level").c_str(), &chip, Vec2{0, 0}, Vec2{30, 46}, "", 40.0f));
        row.push_back(s);
    }
    return row;
}

BuildBar& build_build_bar(World& w, Entity& canvas) {
    Entity& holder = w.create("BuildBar", &canvas);
    auto& bar = holder.add<BuildBar>();
    bar.weaponSlots = build_bar_row(w, holder, "WeaponSlot", 896.0f);
    bar.buffSlots = build_bar_row(w, holder, "BuffSlot", 800.0f);
    return bar;
}

// The ring the level-up flourish swells around the player; hidden until then.
Entity& build_level_up_ring(World& w, Entity& player) {
    Entity& ring = w.create("LevelUpRing", &player);
    auto& sprite = ring.add<engine::SpriteRenderer>("fx_ring");
    sprite.set_sort_order(kPlayerOrder + 1);
    sprite.set_visible(false);
    return ring;
}

// Three gold cards, each a title, up to three lines of text and the pairing line, all in dark
// ink; under them the global suction (shown with the cards once the endless pool runs dry)
// and the two ad buttons under their counts.
void build_level_up_panel(World& w, Entity& canvas, Entity& ring) {
    Entity& holder = w.create("LevelUpPanel", &canvas);
    holder.set_tag("LevelUpPanel");
    auto& offer = holder.add<LevelUpController>();
    Entity* card = nullptr;
    Entity& shown = panel(w, "levelUpPanel", &holder, card, Vec2{960.0f, 1500.0f});
    offer.levelUpPanel = shown;
    auto& flourish = shown.add<LevelUpFlourish>();
    flourish.cards = *card;
    flourish.ring = ring;
    label(w, "LevelUpTitle", card, Vec2{0, -695}, Vec2{800, 90}, "境界突破", 64.0f, kGold);
    for (int i = 0; i < 3; ++i) {
        const float y = -470.0f + 335.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        Entity& c = node(w, ("SkillButton" + n).c_str(), card, Vec2{0, y}, Vec2{860, 330});
        c.add<engine::Image>("ui_button_gold");
        offer.skillButton[static_cast<std::size_t>(i)] = &c.add<engine::Button>();
        // Title, text and pairing line stacked down the card in boxes that hold them at the
        // largest text size (one line, two lines, one line), so none grows into the next.
        offer.titles[static_cast<std::size_t>(i)] = &label(
            w, ("SkillTitle" + n).c_str(), &c, Vec2{0, -113}, Vec2{800, 92}, "", 52.0f, kCardInk);
        // Between the title and the pairing line: its lines keep to the box.
        offer.content[static_cast<std::size_t>(i)] = &shrink_to_fit(label(
            w, ("SkillContent" + n).c_str(), &c, Vec2{0, 6}, Vec2{800, 146}, "", 40.0f, kCardInk));
        offer.dpText[static_cast<std::size_t>(i)] = &label(
            w, ("SkillDaPei" + n).c_str(), &c, Vec2{0, 115}, Vec2{800, 71}, "", 40.0f, kCardInk);
        // The icon and badge flank the title, which is centred and never reaches them.
        Entity& icon = node(w, ("SkillIcon" + n).c_str(), &c, Vec2{-370, -113}, Vec2{80, 80});
        offer.icons[static_cast<std::size_t>(i)] = &icon.add<engine::Image>();
        engine::Text& badge = shrink_to_fit(
            label(w, ("SkillBadge" + n).c_str(), &c, Vec2{340, -113}, Vec2{120, 60}, "", 40.0f));
        badge.entity().add<engine::Image>().set_color(kBadge);
        offer.badges[static_cast<std::size_t>(i)] = &badge;
    }
    offer.AdActionButton.push_back(&button(w, "ReSelectButton", card, Vec2{-220, 640}, "换一批"));
    offer.AdActionButton.push_back(&button(w, "SelectTwoButton", card, Vec2{220, 640}, "选两个"));
    auto& suction =
        button(w, "GlobalSuctionButton", card, Vec2{0, 430}, "全局吸取", "ui_button_gold");
    suction.entity().set_active(false);
    offer.AdActionButton.push_back(&suction);
    offer.adText.push_back(
        &label(w, "ReSelectText", card, Vec2{-220, 535}, Vec2{400, 60}, "", 40.0f));
    offer.adText.push_back(
        &label(w, "SelectTwoText", card, Vec2{220, 535}, Vec2{400, 60}, "", 40.0f));

    engine::Ref<LevelUpController> self(offer);
    auto bind = [self](engine::Button& b, void (LevelUpController::*op)()) {
        b.on_click([self, op] {
            if (self) (self.get()->*op)();
        });
    };
    bind(*offer.skillButton[0], &LevelUpController::LeftLevelUp);
    bind(*offer.skillButton[1], &LevelUpController::MiddleLevelUp);
    bind(*offer.skillButton[2], &LevelUpController::RightLevelUp);
    bind(*offer.AdActionButton[0], &LevelUpController::ReSelect);
    bind(*offer.AdActionButton[1], &LevelUpController::SelectTwo);
    bind(*offer.AdActionButton[2], &LevelUpController::GlobalSuction);
}

// The in-run menus' buttons call their controller for as long as it lives.
auto binder(GameUIController& ui) {
    engine::Ref<GameUIController> self(ui);
    return [self](engine::Button& b, void (GameUIController::*op)()) {
        b.on_click([self, op] {
            if (self) (self.get()->*op)();
        });
    };
}

// Made before the level-up panel, so an open offer's backdrop lies over it and takes its
// presses: pausing under the cards would let the clock run on once continued.
void build_pause_button(World& w, Entity& canvas, GameUIController& ui) {
    auto& pause = button(w, "PauseButton", &canvas, Vec2{450, -780}, "", "ui_pause");
    pause.entity().get<engine::UiRect>()->set_size(Vec2{120, 120});
    binder(ui)(pause, &GameUIController::PauseGame);
}

// The pause and end panels, over everything else of the canvas. The night and boss stages end
// on the reward panel; the endless stage on the talent panel.
void build_menus(World& w, Entity& canvas, GameUIController& ui, BattleStage stage,
                 const Inventory& weapons) {
    auto bind = binder(ui);
    Entity* card = nullptr;
    // The death beat's veil: a panel with no card, so it takes every press while it darkens.
    Entity& veil = panel(w, "DeathVeil", &canvas, card, Vec2{100, 100});
    card->set_active(false);
    ui.deathVeil = veil;
    Entity& pause = panel(w, "pausePanel", &canvas, card, Vec2{900, 1100});
    ui.pausePanel = pause;
    label(w, "PauseTitle", card, Vec2{0, -450}, Vec2{800, 90}, "暂停", 64.0f, kGold);
    label(w, "SwordTitle", card, Vec2{-210, -340}, Vec2{380, 60}, "法宝", 40.0f, kGold);
    label(w, "BuffTitle", card, Vec2{210, -340}, Vec2{380, 60}, "功法", 40.0f, kGold);
    // Lists of what was taken, over the buttons' column: they keep to their boxes.
    ui.swordText = &shrink_to_fit(label(w, "swordText", card, Vec2{-210, -20}, Vec2{380, 560}, "",
                                        40.0f, kInk, engine::TextAlign::Left));
    ui.FBText = &shrink_to_fit(label(w, "FBText", card, Vec2{210, -20}, Vec2{380, 560}, "", 40.0f,
                                     kInk, engine::TextAlign::Left));
    bind(button(w, "ContinueButton", card, Vec2{0, 330}, "继续修行", "ui_button_gold"),
         &GameUIController::ContinueGame);
    bind(button(w, "PauseBackButton", card, Vec2{0, 470}, "返回主页"),
         &GameUIController::BackMainMenu);

    if (stage == BattleStage::Endless) {
        // Last on the canvas, so its backdrop lies over everything else.
        ui.talentPanel = build_talent_panel(w, canvas, weapons);
        return;
    }
    // The run's statistics sit between the reward line and the buttons; the card grows to
    // hold them.
    Entity& reward = panel(w, "LQPanel", &canvas, card, Vec2{960, 1700});
    ui.LQPanel = reward;
    // Over the card's top edge: dark red for a fall, dawn gold for daybreak (set at the end).
    Entity& band = node(w, "EndBand", card, Vec2{0, -895}, Vec2{960, 110});
    ui.endBand = &band.add<engine::Image>();
    ui.endBand->set_color(kDaybreakLook.band);
    ui.endBandText = &label(w, "EndBandTitle", &band, Vec2{0, 0}, Vec2{900, 90},
                            kDaybreakLook.title, 56.0f, kDaybreakLook.ink);
    label(w, "LQTitle", card, Vec2{0, -760}, Vec2{800, 90},
          stage == BattleStage::Boss ? "斗法已毕" : "此夜已尽", 64.0f, kGold);
    ui.LQText = &label(w, "LQText", card, Vec2{0, -660}, Vec2{800, 80}, "", 48.0f);
    ui.statsView = &build_run_stats_view(w, *card, Vec2{0, -110});
    auto& doubling = button(w, "doubleButton", card, Vec2{0, 530}, "看广告双倍", "ui_button_gold");
    bind(doubling, &GameUIController::DoubleButtonDown);
    ui.doubleButton = &doubling;
    bind(button(w, "LQBackButton", card, Vec2{0, 690}, "返回主页"),
         &GameUIController::BackMainMenu);
}

// The stage's spawner, on the entity every stage calls "EnemyHome".
void build_spawner(World& w, BattleStage stage, const BattleContent& content,
                   const BattleTemplates& t) {
    Entity& e = w.create("EnemyHome");
    EnemySpawner* home = nullptr;
    switch (stage) {
        case BattleStage::Night:
            home = &e.add<EnemyHome>();
            break;
        case BattleStage::Boss: {
            auto& boss = e.add<BossEnemyHome>();
            boss.enemyBoss = t.enemy(kBossKind);
            home = &boss;
            break;
        }
        case BattleStage::Endless:
            home = &e.add<EndlessEnemyHome>();
            break;
    }
    for (auto kind : kMeleeKinds) home->enemyTemplates.push_back(t.enemy(kind));
    for (auto kind : kRangedKinds) home->shootEnemyTemplates.push_back(t.enemy(kind));
    home->enemyBat = t.enemy(kBatKind);
    home->enemySprites = content.enemy_sprites;
}

// The nickname entry of the boss stage: shown over the opening cards until a name is saved.
void build_name_entry(World& w, Entity& canvas) {
    Entity* card = nullptr;
    Entity& e = panel(w, "UserNamePanel", &canvas, card, Vec2{900, 700});
    auto& names = e.add<UserNameController>();
    label(w, "UserNameTitle", card, Vec2{0, -230}, Vec2{800, 80}, "输入昵称", 60.0f, kGold);
    label(w, "UserNameHint", card, Vec2{0, -140}, Vec2{800, 60}, "用于斗法排行榜，仅此一次", 40.0f);
    Entity& field = node(w, "nameInputField", card, Vec2{0, 0}, Vec2{760, 120});
    field.add<engine::Image>("ui_bar_back");
    field.add<engine::Text>("", 48.0f).set_color(kInk);  // how the field's text is drawn
    auto& input = field.add<engine::InputField>();
    input.set_placeholder("点此输入");
    names.nameInputField = &input;
    engine::Ref<UserNameController> self(names);
    button(w, "NameConfirmButton", card, Vec2{0, 200}, "确定", "ui_button_gold").on_click([self] {
        if (self) self->NameConfirm();
    });
    e.set_active(true);
}

}  // namespace

BattleStage stage_of(std::string_view screen) {
    if (screen == kBossScene) return BattleStage::Boss;
    if (screen == kEndlessScene) return BattleStage::Endless;
    return BattleStage::Night;
}

int game_mode_of(BattleStage stage) {
    switch (stage) {
        case BattleStage::Endless:
            return 1;
        case BattleStage::Boss:
            return 2;
        case BattleStage::Night:
            break;
    }
    return 0;
}

namespace {

// What a battle may show later is rasterised with it, not in the frame that first shows it:
// the hidden panels' and menus' art, the level-up ring, the kill bursts' sparks, the stage's
// enemies either way round, their bullets, the gem and every card's icon. (The colour-safe
// twins are not named.)
void expect_battle_art(World& w, std::initializer_list<const Entity*> shown,
                       const BattleContent& content, const BattleTemplates& t) {
    auto* registry = w.system<engine::RenderRegistry>();
    if (!registry) return;
    auto walk = [registry](auto& self, const Entity& e, bool both_facings) -> void {
        if (const auto* sr = e.get<engine::SpriteRenderer>())
            registry->expect_drawing(sr->sprite(), both_facings);
        if (const auto* image = e.get<engine::Image>(); image && !image->sprite().empty())
            registry->expect_drawing(image->sprite());
        for (const Entity* child : e.children()) self(self, *child, both_facings);
    };
    for (const Entity* e : shown) walk(walk, *e, false);
    for (const auto& [kind, ref] : t.enemies) walk(walk, w.prototype(ref), true);
    for (const auto& [kind, ref] : t.bullets) walk(walk, w.prototype(ref), false);
    walk(walk, w.prototype(t.gem), false);
    for (const std::string& sprite : content.enemy_sprites) registry->expect_drawing(sprite, true);
    for (const Inventory* cards : {&content.weapons.SwordIntro, &content.weapons.buffInventory}) {
        for (const SwordDate& record : cards->SwrodIntroduction)
            registry->expect_drawing(icon_of(record));
    }
    registry->expect_drawing(icon_of(content.weapons.bloodData));
    // The kill bursts' sparks: their pool is made only once the build's scope closes.
    registry->expect_drawing("fx_spark");
}

}  // namespace

void build_battle(World& w, BattleStage stage, const BattleContent& content,
                  const BattleTemplates& t) {
    Entity& box_entity = w.create("GlobalToolBox");
    auto& box = box_entity.add<GlobalToolBox>();
    Entity& enemies = w.create("Enemys");
    box.enemysTransform.push_back(enemies);
    Entity& bursts = w.create("KillBurst");
    bursts.set_tag(KillBurst::kTag);
    bursts.add<KillBurst>();

    Entity& cam = w.create("Main Camera");
    cam.set_tag(engine::Camera::kMainTag);
    cam.set_position(Vec3{0.0f, 0.0f, -10.0f});
    auto& camera = cam.add<engine::Camera>();
    camera.set_half_height(5.0f);
    camera.set_background(kArena);
    auto& follow = cam.add<CameraController>();
    follow.minPosition = Vec2{-kCameraReach, -kCameraReach};
    follow.maxPosition = Vec2{kCameraReach, kCameraReach};

    build_arena(w);
    // The spinning blade turns through every angle within a second of its first volley:
    // its turned art is made with the battle, not in the frames that first show each angle.
    if (auto* registry = w.system<engine::RenderRegistry>())
        registry->expect_turning("weapon_sword_8");

    // Damage numbers under the menus, so a flurry of hits never covers a button.
    Entity& numbers = w.create("HitTextCanvas");
    numbers.set_tag("MainCanvas");
    numbers.add<engine::Canvas>().set_sort_order(0);

    Entity& canvas = w.create("Canvas");
    canvas.set_tag("GlobleCanvas");
    canvas.add<engine::Canvas>().set_sort_order(10);
    auto& ui = canvas.add<GameUIController>();
    canvas.add<BackKeyPause>();
    // The arrow keys steer the player here; they reach the buttons only while a menu pauses.
    if (auto* widgets = w.system<engine::UiSystem>()) widgets->set_arrows_steer(true);

    engine::Image* exp_fill = nullptr;
    engine::Image* hp_fill = nullptr;
    bar(w, "Exp_UI", &canvas, Vec2{0, -930}, Vec2{1040, 26}, "ui_bar_exp", exp_fill);
    exp_fill->set_fill_amount(0.0f);
    bar(w, "HP_UI", &canvas, Vec2{0, 120}, Vec2{240, 22}, "ui_bar_hp", hp_fill);
    box.LevelText = &label(w, "LevelText", &canvas, Vec2{-330, -860}, Vec2{380, 70}, "等级:0",
                           44.0f, kInk, engine::TextAlign::Left);
    box.TimeText = &label(w, "TimeText", &canvas, Vec2{0, -860}, Vec2{300, 80},
                          stage == BattleStage::Endless ? "0:0" : "8:0", 56.0f, kGold);

    BuildBar& build = build_build_bar(w, canvas);
    PlayerController& player = build_player(w);
    player.HP_UI = hp_fill;
    player.buildBar = build;
    player.Exp_UI = exp_fill;
    player.SwordIntro = content.weapons.SwordIntro;
    player.buffInventory = content.weapons.buffInventory;
    arm_player(player);

    build_spawner(w, stage, content, t);

    build_walls(w);
    build_pause_button(w, canvas, ui);
    build_level_up_panel(w, canvas, build_level_up_ring(w, player.entity()));
    if (Entity* panel = w.find_with_tag("LevelUpPanel")) {
        if (auto* offer = panel->get<LevelUpController>()) {
            offer->SwordIntro = content.weapons.SwordIntro;
            offer->buffInventory = content.weapons.buffInventory;
            offer->bloodData = content.weapons.bloodData;
        }
    }
    build_menus(w, canvas, ui, stage, content.weapons.SwordIntro);
    if (stage == BattleStage::Boss) build_name_entry(w, canvas);
    expect_battle_art(w, {&canvas, &player.entity()}, content, t);
}

}  // namespace game
