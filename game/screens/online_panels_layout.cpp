/*
 * Lays out the leaderboard panels and the upgrade popup, both returned hidden. A leaderboard has
 * two pages of paired text columns. Their Text pointers are handed to the night or boss
 * controller, and the refresh button asks that controller to fetch. The page button works on the
 * entities alone, swapping which page is active, so the controller takes no part in paging.
 * Handlers written here hold refs and test them before use.
 */
#include "game/screens/online_panels_layout.h"

#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_rect.h"
#include "game/frontend/setting_pannel_controller.h"
#include "game/online/ranking_panels.h"
#include "game/screens/ui_kit.h"

namespace game {
namespace {

using engine::Entity;
using engine::Vec2;
using engine::World;
using ui_kit::button;
using ui_kit::kGold;
using ui_kit::label;
using ui_kit::node;

// Twenty entries and the header, a line each at 40 px.
constexpr Vec2 kNameColumn{540, 1000};
constexpr Vec2 kValueColumn{300, 1000};

struct Columns {
    engine::Text* name;
    engine::Text* value;
};

// Both columns sit on one page entity. Names span x -430 to 110 and values 130 to 430, which
// leaves a gap of 20 and stays inside the page's width of 880; widening one column means moving
// the other. Each text starts out holding only its header.
Columns column_pair(World& w, Entity& card, const std::string& prefix, const char* value_header) {
    Entity& page = node(w, (prefix + "Page").c_str(), &card, Vec2{0, -100}, Vec2{880, 1000});
    const auto left = engine::TextAlign::Left;
    Columns c{};
    c.name = &label(w, (prefix + "Names").c_str(), &page, Vec2{-160, 0}, kNameColumn, "昵称",
                    40.0f, ui_kit::kInk, left);
    c.value = &label(w, (prefix + "Values").c_str(), &page, Vec2{280, 0}, kValueColumn,
                     value_header, 40.0f, ui_kit::kInk, left);
    // Rows line up from the top, header first, however many entries came; a page of them
    // keeps to its box (both columns shrink alike while no name wraps, so rows stay side by side).
    c.name->set_top_aligned(true);
    c.value->set_top_aligned(true);
    ui_kit::shrink_to_fit(*c.name);
    ui_kit::shrink_to_fit(*c.value);
    return c;
}

}  // namespace

Entity& build_ranking_panel(World& w, Entity& canvas, Board board, std::function<void()> on_back) {
    const bool night = board == Board::Night;
    const std::string name = night ? "NightRankingPanel" : "BossRankingPanel";
    const char* header = night ? "度过夜晚" : "伤害";
    Entity* card = nullptr;
    Entity& panel = ui_kit::panel(w, name.c_str(), &canvas, card, Vec2{960, 1700});
    label(w, (name + "Title").c_str(), card, Vec2{0, -760}, Vec2{800, 90},
          night ? "守夜榜" : "斗法榜", 64.0f, kGold);
    const Columns first = column_pair(w, *card, name + "First", header);
    const Columns second = column_pair(w, *card, name + "Second", header);
    // The name and value texts share this parent, so switching it shows or hides the pair
    // together.
    engine::EntityRef first_page(first.name->entity().parent());
    engine::EntityRef second_page(second.name->entity().parent());
    // Must agree with the page button's first caption, which offers ranks 21-40.
    second_page->set_active(false);

    // The two controllers differ in type, field names and fetch method, so each branch wraps its
    // own call and one refresh button serves both boards.
    std::function<void()> fetch;
    if (night) {
        auto& board_panel = panel.add<NightRankingPanel>();
        board_panel.showText1_name = first.name;
        board_panel.showText1_night = first.value;
        board_panel.showText2_name = second.name;
        board_panel.showText2_night = second.value;
        engine::Ref<NightRankingPanel> self(board_panel);
        fetch = [self] {
            if (self) self->GetNightRanking();
        };
    } else {
        auto& board_panel = panel.add<BossRankingPanelController>();
        board_panel.showText1_name = first.name;
        board_panel.showText1_reducehp = first.value;
        board_panel.showText2_name = second.name;
        board_panel.showText2_reducehp = second.value;
        engine::Ref<BossRankingPanelController> self(board_panel);
        fetch = [self] {
            if (self) self->GetBossRanking();
        };
    }
    button(w, (name + "RefreshButton").c_str(), card, Vec2{-220, 560}, "刷新", "ui_button_gold")
        .on_click(std::move(fetch));
    // One pair of columns at a time: ranks 1-20, or 21-40.
    engine::Button& page =
        button(w, (name + "PageButton").c_str(), card, Vec2{220, 560}, "第21-40名", "ui_button_gold");
    // ui_kit::button puts the caption on the button's own entity, so this lookup finds it. Moving
    // the caption to a child entity would break the dereference.
    engine::Ref<engine::Text> page_caption(*page.entity().get<engine::Text>());
    page.on_click([first_page, second_page, page_caption] {
        if (!first_page || !second_page) return;
        // The first page's own active flag is the only record of which page is showing. With ranks
        // 1-20 up, to_second is true: the first page goes off, the second comes on, and the
        // caption becomes 第1-20名, naming where the next press leads.
        const bool to_second = first_page->active_self();
        first_page->set_active(!to_second);
        second_page->set_active(to_second);
        if (page_caption) page_caption->set_text(to_second ? "第1-20名" : "第21-40名");
    });
    button(w, (name + "BackButton").c_str(), card, Vec2{0, 720}, "返回", "ui_button_gold")
        .on_click(std::move(on_back));
    return panel;
}

Entity& build_upgrade_notice(World& w, Entity& canvas) {
    Entity* card = nullptr;
    Entity& notice = ui_kit::panel(w, "UpgradeNotice", &canvas, card, Vec2{900, 560});
    // The popup behaviour sits on the full-screen root and is given the card, so a press outside
    // the card can be told from one on it.
    notice.add<PopupCon>().panel = *card;
    label(w, "UpgradeText", card, Vec2{0, -110}, Vec2{800, 160}, "发现新版本\n请前往应用商店更新",
          52.0f, kGold);
    engine::EntityRef self(notice);
    // Hides the notice without destroying it, so the same panel can be activated again.
    button(w, "UpgradeOkButton", card, Vec2{0, 150}, "知道了", "ui_button_gold").on_click([self] {
        if (self) self->set_active(false);
    });
    return notice;
}

}  // namespace game
