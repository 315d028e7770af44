// game/weapons: the frame every weapon's launch routine runs in.
//
// Purpose: a launch routine takes its weapon's record and talent slot once, then repeats a
// launch cycle for the rest of the run: read the weapon level, work out the volley count,
// launch each projectile, wait. The stat formulas every projectile's SetData uses (damage
// fixed at creation, pierce limit, lifetime, size, speed, cooldown) and the target search
// among the enemy container's children live here too, so the twelve weapons share one rule.
// Dependencies: engine scene/time; GlobalToolBox (global buffs, enemy container, visible
// half-width, the equipped talents); PlayerController (weapon levels, records, cultivation
// factor).
// Limitations: main thread only. A level the weapon's record does not cover, in any field the
// weapon reads, ends that weapon's routine before its cycle makes anything, with one error
// line naming the weapon and the field; the rest of the run goes on.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "engine/time/routine.h"
#include "game/content/sword_date.h"
#include "game/core/talent_data.h"

namespace game {

class PlayerController;

inline constexpr int kEvolvedLevel = 4;  // a weapon's last level, reached with its paired buff

// What one launch cycle works with.
struct LaunchCycle {
    int No = 0;        // weapon number
    SwordDate record;  // held for the routine's life
    // The live talent slot, held for the routine's life: a talent equipped meanwhile shows in
    // the next volley, as it does in the projectiles' SetData.
    const TalentData* slot = nullptr;
    int level = 0;  // read at the start of the cycle; later picks wait for the next one
    int count = 0;  // launches this cycle
    int shot = 0;   // index of the launch being made
};

// The per-level arrays of a weapon record.
enum class RecordField { num, hit, penetrate, speed, holdTime, cooldown, range, cooldownYJH };
std::string_view field_name(RecordField f);
// Whether `r` has an entry for level L in field `f`.
bool has_level(const SwordDate& r, RecordField f, int L);

// A weapon's own part of the routine. `fire` makes launch c.shot and returns the wait after
// it; `pause` returns the wait that ends the cycle. Either returning nullopt ends the routine.
// `reads` lists the record's arrays the rule and its projectiles' SetData read at the cycle's
// level; each cycle begins by checking them.
struct WeaponLaunch {
    std::function<std::optional<int>(const LaunchCycle&)> count;  // empty: volley_count
    std::function<std::optional<float>(LaunchCycle&)> fire;
    std::function<std::optional<float>(const LaunchCycle&)> pause;  // empty: standard_cooldown
    std::vector<RecordField> reads;

    explicit operator bool() const { return static_cast<bool>(fire); }
};

// The launch routine of weapon No on `player`; start it on the player, once per run. Ends
// at once when the record or talent slot of No is missing or No is not owned.
engine::Routine LaunchLoop(PlayerController& player, int No, WeaponLaunch launch);

// Makes `launch` weapon No's rule on `player`: taking No starts LaunchLoop with it.
void plug_weapon(PlayerController& player, int No, WeaponLaunch launch);

// A new projectile from template `t` at `at`, facing `up` when given; its behaviour T, or null
// when the template has none (a content fault the caller ends its routine on).
template <class T>
T* launch(engine::World& world, engine::TemplateRef t, engine::Vec3 at,
          std::optional<engine::Vec2> up = std::nullopt) {
    engine::Entity& e = world.instantiate(t, at);
    if (up) e.set_up(*up);
    return e.get<T>();
}

// --- stat formulas (L = weapon level; nullopt when the record has no level L) ---------------
// num[L] + min(numBonus, L + 1) + numOfSwordBuff: the talent's extra projectiles arrive one
// per level until numBonus is reached.
std::optional<int> volley_count(const SwordDate& r, int L, const TalentData& slot);
// hit[L] x hitBuff x hitByPlayerLevel x damageBonus, left to right in floats.
std::optional<float> projectile_hit(const SwordDate& r, int L, const TalentData& slot,
                                    float hitByPlayerLevel);
// The same for a projectile's SetData(record, L): the talent slot of weapon r.No and the
// cultivation factor of the current player; nullopt without a player, slot or level L.
std::optional<float> projectile_hit(const SwordDate& r, int L);
// Slot No of the process's equipped talents, or null.
const TalentData* talent_slot(int No);
// penetrate[L] + numCTBuff.
std::optional<int> pierce_limit(const SwordDate& r, int L);
// holdTime[L] x HoldTimeBuff x bonus (pass the talent's holdTimeBonus where the weapon uses it).
std::optional<float> standard_lifetime(const SwordDate& r, int L, float bonus = 1.0f);
// range[L] x rangeBuff x bonus.
std::optional<float> standard_size(const SwordDate& r, int L, float bonus = 1.0f);
// speed[L] x speedOfSwordBuff x bonus.
std::optional<float> standard_speed(const SwordDate& r, int L, float bonus = 1.0f);
// cooldown[L] x CDBuff.
std::optional<float> standard_cooldown(const SwordDate& r, int L);

// --- targets --------------------------------------------------------------------------------
// The direct children of the run's enemy container, null where one has died (skip those);
// empty without a run, a container or an enemy. Read it at once: it changes as enemies come
// and go.
const std::vector<engine::Entity*>& enemy_list();
// Strictly inside the visible area around `player`: RightWall_x across, 5 units up and down.
bool isInScreen(engine::Vec2 p, engine::Vec2 player);
// The entities of `list` on screen, in list order; nullopt for an empty list.
std::optional<std::vector<engine::Entity*>> GetInScreenEntity(
    const std::vector<engine::Entity*>& list, engine::Vec2 player);
// The same into `out` (cleared first), whose room is kept between volleys.
void GetInScreenEntity(const std::vector<engine::Entity*>& list, engine::Vec2 player,
                       std::vector<engine::Entity*>& out);
// The nearest entity (3D distance; the first of equals) if within `range`, else null.
engine::Entity* GetNearestEntity(const std::vector<engine::Entity*>& listTemp, int range,
                                 engine::Vec3 player);

}  // namespace game
