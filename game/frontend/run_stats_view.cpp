/*
 * Turns one run's tallies into the figures and bars of the end-of-run block. build_run_stats_view
 * lays the nodes out once, with the weapon rows hidden, and stores references to them in the view;
 * Show later writes into those same nodes and creates none. Show gets its sorted, scaled rows from
 * weapon_damage_rows and its wording from clock_text and damage_text, which depend on their
 * arguments alone. The view has to be built before Show is called, since Show skips any reference
 * that is not set.
 */
#include "game/frontend/run_stats_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/ui/fit_text.h"
#include "engine/ui/ui_rect.h"

namespace game {

namespace {

using engine::Color;
using engine::Entity;
using engine::Vec2;

// Must equal the value the countdown clocks start from: survived_seconds subtracts the clock from
// it, so any difference shows up in the time survived.
constexpr int kNightSeconds = 480;

constexpr Color kInk{0.96f, 0.93f, 0.86f, 1.0f};
constexpr Color kGold{0.96f, 0.77f, 0.26f, 1.0f};
constexpr Color kCaption{0.72f, 0.68f, 0.80f, 1.0f};

// Rows of the weapon list, in view coordinates (origin at the view's centre, y down).
constexpr float kFirstRowY = -134.0f;
// Two units more than the row height, so neighbours never touch: row 0 spans -159 to -109 and row
// 1 starts at -107.
constexpr float kRowStep = 52.0f;
constexpr Vec2 kRowSize{840.0f, 50.0f};
// In the row's own coordinates. The bar spans -170 to 250, between the name's right edge at -210
// and the figure's left edge at 260; widening any of the three means moving the others.
constexpr float kBarX = 40.0f;
constexpr Vec2 kBarSize{420.0f, 26.0f};

Entity& node(engine::World& w, const std::string& name, Entity* parent, Vec2 at, Vec2 size) {
    Entity& e = w.create(name, parent);
    e.add<engine::UiRect>(at, size);
    return e;
}

engine::Text& label(engine::World& w, const std::string& name, Entity* parent, Vec2 at, Vec2 size,
                    std::string text, float font, Color c,
                    engine::TextAlign align = engine::TextAlign::Centre,
                    engine::FitText::Mode fit = engine::FitText::Mode::Grow) {
    Entity& e = node(w, name, parent, at, size);
    auto& t = e.add<engine::Text>(std::move(text), font);
    t.set_color(c);
    t.set_align(align);
    e.add<engine::FitText>(fit);  // as the screens' labels: the box follows the player's text size
    return t;
}

}  // namespace

std::vector<WeaponDamageRow> weapon_damage_rows(const RunStats& stats, const Inventory& weapons) {
    std::vector<WeaponDamageRow> rows;
    for (int k = 0; k < RunStats::kWeapons; ++k) {
        const double d = stats.damage[static_cast<std::size_t>(k)];
        // Also keeps NaN out: it would poison the shares.
        if (!(d > 0.0)) continue;
        // Item numbers start at 0 but the made-up name counts from 1, so item 0 without a record
        // is listed as "法宝1".
        const SwordDate* record = weapons.at(k);
        rows.push_back({k, record ? record->swordName : "法宝" + std::to_string(k + 1), d, 0.0f});
    }
    // The rows were added in item-number order and a stable sort keeps that order between equal
    // damages; an unstable one could swap them.
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const WeaponDamageRow& a, const WeaponDamageRow& b) { return a.damage > b.damage; });
    // An empty list has no front() to read. Otherwise the first row now holds the largest damage,
    // which is above zero, so the division is defined: damages of 300 and 75 get shares of 1.0 and
    // 0.25.
    if (!rows.empty()) {
        const double top = rows.front().damage;
        for (WeaponDamageRow& r : rows) r.share = static_cast<float>(r.damage / top);
    }
    return rows;
}

int survived_seconds(int mode, int clock) {
    // Mode 1 passes its clock through; the others subtract, so 130 seconds left means 350
    // survived. A clock above 480 would give a negative result, which the next line lifts to 0.
    const int s = mode == 1 ? clock : kNightSeconds - clock;
    return std::max(s, 0);
}

std::string clock_text(int seconds) {
    seconds = std::max(seconds, 0);
    char buf[24];
    // Minutes are not carried into hours: 125 gives "2:05" and 3725 gives "62:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

std::string damage_text(double damage) {
    // Written as a negated test so that NaN, which fails every comparison, reads "0" along with
    // zero and negative damage.
    if (!(damage > 0.0)) return "0";
    // Rounding comes before the choice of unit, so 99999.6 becomes 100000 and shows as "10.0万",
    // not as six digits.
    const double whole = std::round(damage);
    if (whole < 100000.0) return std::to_string(static_cast<long long>(whole));
    char buf[48];
    // Cut down to the decimal shown, so a figure never reads larger than it was.
    if (whole < 1e8) {
        // Dividing by 1e3 and flooring leaves tenths of a 万: 123456 gives 123, shown as 12.3.
        // Without the floor, 99999999 would be rounded up by the format to 10000.0 instead of
        // 9999.9.
        std::snprintf(buf, sizeof buf, "%.1f万", std::floor(whole / 1e3) / 10.0);
    } else {
        // The same cut in tenths of an 亿: 123456789 gives 12, shown as 1.2.
        std::snprintf(buf, sizeof buf, "%.1f亿", std::floor(whole / 1e7) / 10.0);
    }
    return buf;
}

void RunStatsView::Show(const RunStats& stats, const Inventory& weapons, int mode, int clock,
                        int level) {
    const std::vector<WeaponDamageRow> list = weapon_damage_rows(stats, weapons);
    // Runs over every row, not just the filled ones, so that rows left over from an earlier call
    // are hidden. The list cannot outgrow the rows, as both are bounded by RunStats::kWeapons.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const bool used = i < list.size();
        if (Entity* e = row.row.get()) e->set_active(used);
        if (!used) continue;
        if (row.name) row.name->set_text(list[i].name);
        if (row.value) row.value->set_text(damage_text(list[i].damage));
        if (row.bar) row.bar->set_fill_amount(list[i].share);
    }
    if (emptyText) emptyText->set_visible(list.empty());
    if (killText) killText->set_text(std::to_string(stats.kills));
    if (timeText) timeText->set_text(clock_text(survived_seconds(mode, clock)));
    if (levelText) levelText->set_text(std::to_string(level));
}

RunStatsView& build_run_stats_view(engine::World& w, Entity& parent, Vec2 at) {
    Entity& root = node(w, "RunStatsView", &parent, at, kRunStatsViewSize);
    auto& view = root.add<RunStatsView>();
    // y grows downwards from the centre, so the top edge is at -480 and the title's centre at
    // -434.
    const float top = -kRunStatsViewSize.y * 0.5f;

    // Each line below the one above at the largest text size, the title, captions and figures
    // at a line's height (the rows keep to their pitch): none grows into the next.
    label(w, "RunStatsTitle", &root, Vec2{0, top + 46}, Vec2{800, 92}, "本局统计", 52.0f, kGold);

    // Points at the view's own references, so the loop below can create each figure and store it
    // in the right member.
    struct Figure {
        const char* caption;
        engine::Ref<engine::Text>* value;
    };
    const Figure figures[] = {
        {"击杀", &view.killText}, {"存活时间", &view.timeText}, {"达到等级", &view.levelText}};
    for (int i = 0; i < 3; ++i) {
        // Columns centred at -280, 0 and 280; at 260 wide they leave 20 between them.
        const float x = -280.0f + 280.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        label(w, "RunStatsCaption" + n, &root, Vec2{x, top + 128}, Vec2{260, 71},
              figures[i].caption, 40.0f, kCaption);
        *figures[i].value = &label(w, "RunStatsFigure" + n, &root, Vec2{x, top + 206},
                                   Vec2{260, 85}, "", 48.0f, kInk);
    }

    label(w, "RunStatsDamageTitle", &root, Vec2{0, kFirstRowY - 62}, Vec2{800, 71}, "法宝伤害",
          40.0f, kGold);
    view.emptyText = &label(w, "RunStatsEmpty", &root, Vec2{0, kFirstRowY + 10}, Vec2{800, 71},
                            RunStatsView::kEmptyLine, 40.0f, kCaption);

    for (int i = 0; i < RunStatsView::kRows; ++i) {
        const std::string n = std::to_string(i);
        const float y = kFirstRowY + kRowStep * static_cast<float>(i);
        Entity& row = node(w, "RunStatsRow" + n, &root, Vec2{0, y}, kRowSize);
        RunStatsView::Row& r = view.rows[static_cast<std::size_t>(i)];
        r.row = row;
        // A row's texts keep to its pitch: the rows would run into each other.
        const auto shrink = engine::FitText::Mode::Shrink;
        r.name = &label(w, "WeaponName", &row, Vec2{-315, 0}, Vec2{210, 50}, "", 40.0f, kInk,
                        engine::TextAlign::Left, shrink);
        Entity& back = node(w, "DamageBarBack", &row, Vec2{kBarX, 0}, kBarSize);
        back.add<engine::Image>("ui_bar_back");
        // A child of the back, at its centre and of equal size, so a full bar covers the back
        // exactly and moves with it.
        auto& fill =
            node(w, "DamageBar", &back, Vec2{}, kBarSize).add<engine::Image>("ui_bar_damage");
        fill.set_fill_enabled(true);
        r.bar = &fill;
        r.value = &label(w, "DamageValue", &row, Vec2{340, 0}, Vec2{160, 50}, "", 40.0f, kInk,
                         engine::TextAlign::Right, shrink);
        row.set_active(false);
    }
    return view;
}

}  // namespace game
