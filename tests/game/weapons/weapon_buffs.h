// Shared by the weapon tests: the run's weapon buffs back to neutral and a fixed screen
// half-width, so each case starts from the same run state; and weapon records built from
// one row of values, so each test file states only what its cases depend on.
#pragma once

#include "game/core/global_tool_box.h"
#include "game/weapons/sword_date.h"

namespace test {

inline void reset_weapon_buffs() {
    using G = game::GlobalToolBox;
    G::hitBuff = G::speedOfSwordBuff = G::CDBuff = G::HoldTimeBuff = G::rangeBuff = 1.0f;
    G::numOfSwordBuff = G::numCTBuff = 0;
    G::RightWall_x = 2.8f;
}

// One row of a test record; level L gets each value plus L times its step.
struct TestRow {
    int num = 1;
    float hit = 10.0f;
    float hit_step = 1.0f;
    int penetrate = 0;
    float speed = 0.0f;
    float holdTime = 1.0f;
    float hold_step = 0.0f;
    float cooldown = 1.0f;
    float cooldownYJH = 0.2f;
    float range = 1.0f;
};

// A five-level record of weapon No from `row`.
inline game::SwordDate test_record(int No, const TestRow& row) {
    game::SwordDate r;
    r.No = No;
    for (int L = 0; L < 5; ++L) {
        const auto l = static_cast<float>(L);
        r.num.push_back(row.num);
        r.hit.push_back(row.hit + row.hit_step * l);
        r.penetrate.push_back(row.penetrate);
        r.speed.push_back(row.speed);
        r.holdTime.push_back(row.holdTime + row.hold_step * l);
        r.cooldown.push_back(row.cooldown);
        r.cooldownYJH.push_back(row.cooldownYJH);
        r.range.push_back(row.range);
    }
    return r;
}

}  // namespace test
