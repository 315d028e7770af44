/*
 * Runs the launch cycle shared by the weapons and supplies the stat formulas and target searches
 * their rules draw on. plug_weapon stores a starter on the player; calling it creates a
 * LaunchLoop, which reads the level, checks the record, counts the volley, fires shot by shot and
 * then pauses. The formulas multiply or add the global buffs held in GlobalToolBox at the moment
 * of the call, so a buff gained during a run shows in the next value computed. A missing level
 * travels up as nullopt, and the loop takes that as its signal to end.
 */
#include "game/weapons/launch_frame.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/scene/entity.h"
#include "game/core/game_context.h"
#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"

namespace game {

namespace {

// Whether the record has the cycle's level in every field the weapon reads; the first that
// lacks it is logged, as the weapon stops there.
bool covers_level(PlayerController& player, const LaunchCycle& c,
                  const std::vector<RecordField>& reads) {
    // An empty list passes at once, so a rule that names no fields gets no check here.
    for (const RecordField f : reads) {
        if (has_level(c.record, f, c.level)) continue;
        GameContext::of(player.world())
            .log()
            .error("weapon " + std::to_string(c.No) + " (" + c.record.swordName +
                   "): its record has no " + std::string(field_name(f)) + "[" +
                   std::to_string(c.level) + "]; it fires no more this run");
        return false;
    }
    return true;
}

}  // namespace

std::string_view field_name(RecordField f) {
    switch (f) {
        case RecordField::num:
            return "num";
        case RecordField::hit:
            return "hit";
        case RecordField::penetrate:
            return "penetrate";
        case RecordField::speed:
            return "speed";
        case RecordField::holdTime:
            return "holdTime";
        case RecordField::cooldown:
            return "cooldown";
        case RecordField::range:
            return "range";
        case RecordField::cooldownYJH:
            return "cooldownYJH";
    }
    // The switch has no default label, so a compiler can warn when a new enumerator lacks a case;
    // only a value outside the enum gets here.
    return "?";
}

bool has_level(const SwordDate& r, RecordField f, int L) {
    switch (f) {
        case RecordField::num:
            return level_value(r.num, L) != nullptr;
        case RecordField::hit:
            return level_value(r.hit, L) != nullptr;
        case RecordField::penetrate:
            return level_value(r.penetrate, L) != nullptr;
        case RecordField::speed:
            return level_value(r.speed, L) != nullptr;
        case RecordField::holdTime:
            return level_value(r.holdTime, L) != nullptr;
        case RecordField::cooldown:
            return level_value(r.cooldown, L) != nullptr;
        case RecordField::range:
            return level_value(r.range, L) != nullptr;
        case RecordField::cooldownYJH:
            return level_value(r.cooldownYJH, L) != nullptr;
    }
    // A value outside the enum counts as missing, which makes covers_level stop the weapon.
    return false;
}

// The rule is taken by value, so the coroutine frame owns its copy across waits. The player is
// only referenced and must outlive the routine.
engine::Routine LaunchLoop(PlayerController& player, int No, WeaponLaunch launch) {
    const SwordDate* record = player.SwordIntro.at(No);
    const TalentData* slot = talent_slot(No);
    // A rule without a fire function converts to false and ends here, before an empty function
    // could be called.
    if (!record || !slot || !launch) co_return;
    LaunchCycle c;
    c.No = No;
    c.record = *record;
    c.slot = slot;
    while (true) {
        // Read again each cycle, so a level gained during a volley or pause counts from the next
        // cycle; a negative level means the weapon is not owned.
        c.level = player.mySkills.level_of(No);
        if (c.level < 0) co_return;
        if (!covers_level(player, c, launch.reads)) co_return;
        const std::optional<int> count =
            launch.count ? launch.count(c) : volley_count(c.record, c.level, *c.slot);
        if (!count) co_return;
        c.count = *count;
        // A count of zero or less fires nothing but still goes on to the pause, so the weapon
        // tries again next cycle.
        for (c.shot = 0; c.shot < c.count; ++c.shot) {
            const std::optional<float> after = launch.fire(c);
            if (!after) co_return;
            // A zero wait does not suspend, so such shots leave in the same step. The wait also
            // follows the last shot, and pause rules must allow for it.
            if (*after > 0.0f) co_await engine::wait(engine::GameSeconds(*after));
        }
        const std::optional<float> pause =
            launch.pause ? launch.pause(c) : standard_cooldown(c.record, c.level);
        if (!pause) co_return;
        // Even a zero pause lets a step pass, so a weapon can never spin within one step.
        co_await engine::wait(engine::GameSeconds(std::max(*pause, 0.0f)));
    }
}

void plug_weapon(PlayerController& player, int No, WeaponLaunch launch) {
    // A number outside the table is ignored and nothing is plugged.
    if (No < 0 || static_cast<std::size_t>(No) >= player.weaponLaunch.size()) return;
    // The stored starter keeps the rule and hands a copy to each loop it starts. It refers to the
    // player, so it must not be called after the player is gone.
    player.weaponLaunch[static_cast<std::size_t>(No)] = [&player, No, launch = std::move(launch)] {
        return LaunchLoop(player, No, launch);
    };
}

std::optional<int> volley_count(const SwordDate& r, int L, const TalentData& slot) {
    const int* num = level_value(r.num, L);
    if (!num) return std::nullopt;
    // The talent's share is capped at L + 1. With num 2, numBonus 3 and a buff of 1, level 0 gives
    // 2 + 1 + 1 = 4 and level 2 or above gives 2 + 3 + 1 = 6, if num stays 2.
    return *num + std::min(slot.numBonus, L + 1) + GlobalToolBox::numOfSwordBuff;
}

std::optional<float> projectile_hit(const SwordDate& r, int L, const TalentData& slot,
                                    float hitByPlayerLevel) {
    const float* hit = level_value(r.hit, L);
    if (!hit) return std::nullopt;
    // For example, a hit of 10 with factors 1.5, 2 and 1.1 gives about 33. Keep the order of the
    // factors, as regrouping floats can change the last digits.
    return *hit * GlobalToolBox::hitBuff * hitByPlayerLevel * slot.damageBonus;
}

std::optional<float> projectile_hit(const SwordDate& r, int L) {
    // The slot is found through the record's own No, so that field must hold the weapon's number.
    const TalentData* slot = talent_slot(r.No);
    const PlayerController* player = PlayerController::palyer;
    if (!slot || !player) return std::nullopt;
    return projectile_hit(r, L, *slot, player->hitByPlayerLevel);
}

const TalentData* talent_slot(int No) {
    return GlobalToolBox::talentInventory.at(No);
}

std::optional<int> pierce_limit(const SwordDate& r, int L) {
    const int* p = level_value(r.penetrate, L);
    if (!p) return std::nullopt;
    return *p + GlobalToolBox::numCTBuff;
}

std::optional<float> standard_lifetime(const SwordDate& r, int L, float bonus) {
    const float* v = level_value(r.holdTime, L);
    if (!v) return std::nullopt;
    return *v * GlobalToolBox::HoldTimeBuff * bonus;
}

std::optional<float> standard_size(const SwordDate& r, int L, float bonus) {
    const float* v = level_value(r.range, L);
    if (!v) return std::nullopt;
    return *v * GlobalToolBox::rangeBuff * bonus;
}

std::optional<float> standard_speed(const SwordDate& r, int L, float bonus) {
    const float* v = level_value(r.speed, L);
    if (!v) return std::nullopt;
    return *v * GlobalToolBox::speedOfSwordBuff * bonus;
}

std::optional<float> standard_cooldown(const SwordDate& r, int L) {
    const float* v = level_value(r.cooldown, L);
    if (!v) return std::nullopt;
    return *v * GlobalToolBox::CDBuff;
}

const std::vector<engine::Entity*>& enemy_list() {
    // Static, because the function returns a reference that must stay valid when there is no
    // container.
    static const std::vector<engine::Entity*> none;
    const GlobalToolBox* box = GlobalToolBox::globalToolBox;
    // The order matters: front() may be called only once the list is known not to be empty.
    if (!box || box->enemysTransform.empty() || !box->enemysTransform.front()) return none;
    return box->enemysTransform.front()->child_slots();
}

bool isInScreen(engine::Vec2 p, engine::Vec2 player) {
    const float half_w = GlobalToolBox::RightWall_x;
    return player.x - half_w < p.x && p.x < player.x + half_w && player.y - 5.0f < p.y &&
           p.y < player.y + 5.0f;
}

std::optional<std::vector<engine::Entity*>> GetInScreenEntity(
    const std::vector<engine::Entity*>& list, engine::Vec2 player) {
    // Nullopt means there were no entries at all; a list with entries but none on screen gives an
    // empty vector instead.
    if (list.empty()) return std::nullopt;
    std::vector<engine::Entity*> out;
    GetInScreenEntity(list, player, out);
    return out;
}

void GetInScreenEntity(const std::vector<engine::Entity*>& list, engine::Vec2 player,
                       std::vector<engine::Entity*>& out) {
    // The list and out must be different vectors, since clearing out would otherwise empty the
    // list before it is read.
    out.clear();
    for (engine::Entity* e : list) {
        if (e && isInScreen(e->position().xy(), player)) out.push_back(e);
    }
}

engine::Entity* GetNearestEntity(const std::vector<engine::Entity*>& listTemp, int range,
                                 engine::Vec3 player) {
    engine::Entity* nearest = nullptr;
    float best = 0.0f;
    for (engine::Entity* e : listTemp) {
        if (!e) continue;
        const float d = engine::distance(player, e->position());
        // The first live entity is taken whatever its distance; after that the strict comparison
        // keeps the earlier of two equals.
        if (!nearest || d < best) {
            nearest = e;
            best = d;
        }
    }
    // Testing only the nearest is enough, as the others are no closer. The limit is inclusive: a
    // distance of exactly 5 passes a range of 5.
    return nearest && best <= static_cast<float>(range) ? nearest : nullptr;
}

}  // namespace game
