// game/frontend: the "本局统计" block on the end-of-run panels.
//
// Purpose: shows what the run did - damage per weapon as bars (largest first, the longest bar
// for the largest damage), enemies slain, time survived and the level reached - beside the
// reward line, so a player sees which weapons carried the run.
// Dependencies: RunStats (the tallies), the weapon records (display names), engine/ui widgets.
// Limitations: one row per weapon item number, laid out at a fixed size; GameUIController
// fills it at game over and nothing refreshes it afterwards.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/widgets.h"
#include "game/content/sword_date.h"
#include "game/core/run_stats.h"

namespace engine {
class Entity;
class World;
}  // namespace engine

namespace game {

struct WeaponDamageRow {
    int weapon = 0;     // item number
    std::string name;   // the weapon record's swordName
    double damage = 0;  // as tallied
    float share = 0;    // damage / the run's largest weapon damage, in (0, 1]
};

// The weapons that dealt damage, largest first (equal damage in item-number order). A weapon
// without a record in `weapons` is still listed, under a made-up name.
std::vector<WeaponDamageRow> weapon_damage_rows(const RunStats& stats, const Inventory& weapons);

// Seconds survived: the night and boss clocks count down from 480, the endless one counts up.
// Never negative.
int survived_seconds(int mode, int clock);
// "m:ss"; negative reads as 0.
std::string clock_text(int seconds);
// A damage figure short enough for the bar's column: whole numbers up to 99999, then 万 and 亿
// with one decimal.
std::string damage_text(double damage);

class RunStatsView : public engine::Cloneable<RunStatsView> {
public:
    static constexpr int kRows = RunStats::kWeapons;
    static constexpr const char* kEmptyLine = "本局未造成伤害";

    struct Row {
        engine::EntityRef row;  // shown only while it holds a weapon
        engine::Ref<engine::Text> name;
        engine::Ref<engine::Text> value;
        engine::Ref<engine::Image> bar;  // fill amount = the weapon's share
    };

    std::array<Row, kRows> rows;
    engine::Ref<engine::Text> emptyText;
    engine::Ref<engine::Text> killText;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> levelText;

    // Fills the rows top-down with weapon_damage_rows(), hides the rest, and shows the empty
    // line instead when no weapon dealt damage.
    void Show(const RunStats& stats, const Inventory& weapons, int mode, int clock, int level);
};

inline constexpr engine::Vec2 kRunStatsViewSize{860.0f, 960.0f};

// Lays the view out under `parent`, kRunStatsViewSize big and centred at `at`, and returns it.
RunStatsView& build_run_stats_view(engine::World& world, engine::Entity& parent, engine::Vec2 at);

}  // namespace game
